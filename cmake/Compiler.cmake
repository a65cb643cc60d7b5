find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # ccache keeps a compile that uses a precompiled header only with these sloppiness settings.
  # They go to each compile through the launcher, so builds started by hand keep their hits too;
  # whatever the user's own configuration already allows is kept.
  execute_process(COMMAND ${CCACHE_PROGRAM} --get-config sloppiness
    OUTPUT_VARIABLE ccache_sloppiness OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REPLACE " " "" ccache_sloppiness "${ccache_sloppiness}")
  string(JOIN "," ccache_sloppiness ${ccache_sloppiness}
    pch_defines time_macros include_file_mtime include_file_ctime)
  set(CMAKE_C_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=${ccache_sloppiness} ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
endif()

# lld links the test executables several times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld QUORVEL_HAS_LLD)
if(QUORVEL_HAS_LLD)
  add_link_options(-fuse-ld=lld)
endif()

add_compile_options(-Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(QUORVEL_WERROR)
  add_compile_options(-Werror)
endif()

if(QUORVEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(QUORVEL_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
# Coverage for libFuzzer; goes with QUORVEL_SANITIZE, so one clang build serves the sanitized unit
# tests and the fuzz targets.
if(QUORVEL_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
