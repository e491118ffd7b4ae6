# Where an installed Quorvane puts its files, and the names it is known by on a desktop.
include(GNUInstallDirs)

# The programs' plugins (the GDAL formats, the companion's commands, the main window), their folder in an install and
# in the build tree (src/exchange/pluginloader.h).
set(QUORVANE_GIS_PLUGIN_FILE quorvane-gdal.so)
set(QUORVANE_CLI_MODULE_FILE quorvane-cli-commands.so)
set(QUORVANE_WINDOW_MODULE_FILE quorvane-window.so)
set(QUORVANE_PLUGIN_DIR ${CMAKE_INSTALL_LIBDIR}/quorvane)
set(QUORVANE_PLUGIN_BUILD_DIR ${PROJECT_BINARY_DIR}/${QUORVANE_PLUGIN_DIR})
# A MODULE target made the plugin file, in the plugin folder of the build tree and of an install.
# Its own code and the static libraries in it stay hidden, so that it never binds to a program's
# symbols nor a program to its.
function(quorvane_plugin target file)
    get_filename_component(name ${file} NAME_WE)
    target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        OUTPUT_NAME ${name}
        LIBRARY_OUTPUT_DIRECTORY ${QUORVANE_PLUGIN_BUILD_DIR}
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    install(TARGETS ${target} LIBRARY DESTINATION ${QUORVANE_PLUGIN_DIR})
endfunction()

# The desktop entry, the icon and the software-centre entry share this name.
set(QUORVANE_APP_ID io.github.quorvane.Quorvane)
# The date of this version, for the manual pages, the software-centre entry and the package.
set(QUORVANE_RELEASE_DATE 2026-12-13)
set(QUORVANE_RELEASE_DATE_RFC2822 "Sun, 13 Dec 2026 12:00:00 +0000")
set(QUORVANE_MAINTAINER "Quorvane maintainers <maintainers@users.noreply.c-seed-6cbae92b.example>")
# Where the software centre sends users, and where the screenshots of docs/images and the
# user guide are published.
set(QUORVANE_HOMEPAGE "https://quorvane.github.io" CACHE STRING "The project's web site")
