# Checked builds. QUORVANE_SANITIZE builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (scripts/test --sanitize); QUORVANE_FUZZ adds libFuzzer's coverage
# to that and builds the fuzz targets of tests/fuzz (scripts/fuzz). Undefined behaviour
# stops the program, so that a test or a fuzz run cannot pass over it.
option(QUORVANE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QUORVANE_FUZZ "Build the libFuzzer targets under tests/fuzz (needs clang)" OFF)

if(QUORVANE_SANITIZE OR QUORVANE_FUZZ)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

if(QUORVANE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "QUORVANE_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
