# Build speed: the compiler cache, precompiled Qt headers, and what a checked build leaves out.

# ccache, when installed (scripts/setup installs it), under settings that let another checkout
# of the same sources hit the cache: paths taken relative to the checkout's top, the build
# folder's name kept out of the hash, and precompiled headers accepted. Qt Test puts the test's
# absolute source and build folders on every test's command line; our tests never use them
# (testenv.h), so they stay out of the hash too.
option(QUORVANE_CCACHE "Compile through ccache when it is installed" ON)
if(QUORVANE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    find_program(QUORVANE_CCACHE_PROGRAM ccache)
    if(QUORVANE_CCACHE_PROGRAM)
        set(CMAKE_CXX_COMPILER_LAUNCHER
            ${CMAKE_COMMAND} -E env
            CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
            CCACHE_NOHASHDIR=1
            CCACHE_COMPRESS=1
            CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
            "CCACHE_IGNOREOPTIONS=-DQT_TESTCASE_BUILDDIR=* -DQT_TESTCASE_SOURCEDIR=*"
            ${QUORVANE_CCACHE_PROGRAM})
    endif()
endif()

# lld, when installed (scripts/setup installs it): it links the hundred-odd programs of a build
# in about a quarter of the time of the default linker.
option(QUORVANE_LLD "Link with lld when it is installed" ON)
if(QUORVANE_LLD)
    find_program(QUORVANE_LLD_PROGRAM ld.lld)
    if(QUORVANE_LLD_PROGRAM)
        add_link_options(-fuse-ld=lld)
    endif()
endif()

# The programs that only show or measure (benchmarks, screenshot programs). A checked build
# (sanitizers) leaves them out: it runs the tests, and a sanitizer build measures nothing.
option(QUORVANE_EXTRAS "Build the benchmarks and the screenshot programs" ON)

# Precompiled Qt headers for the libraries, each its own (a precompiled header is valid only
# under the compile flags it was made with). A precompiled header holds the absolute path of its
# source, and ccache hashes it whole: every file compiled with one would miss the cache in any
# other checkout. So they are the default only where no compiler cache is used.
if(CMAKE_CXX_COMPILER_LAUNCHER)
    set(quorvane_pch_default OFF)
else()
    set(quorvane_pch_default ON)
endif()
option(QUORVANE_PCH "Precompile the Qt headers of the libraries" ${quorvane_pch_default})
set(QUORVANE_PCH_CORE <QtCore/QtCore> <QtGui/QtGui>)
set(QUORVANE_PCH_WIDGETS ${QUORVANE_PCH_CORE} <QtWidgets/QtWidgets>)

# quorvane_precompile(TARGET [WIDGETS]): the target compiles with the precompiled Qt headers.
function(quorvane_precompile target)
    if(NOT QUORVANE_PCH)
        return()
    endif()
    cmake_parse_arguments(P "WIDGETS" "" "" ${ARGN})
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        # A stamp-free header, as ccache needs.
        target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp)
    endif()
    if(P_WIDGETS)
        target_precompile_headers(${target} PRIVATE ${QUORVANE_PCH_WIDGETS})
    else()
        target_precompile_headers(${target} PRIVATE ${QUORVANE_PCH_CORE})
    endif()
endfunction()
