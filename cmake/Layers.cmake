# Shared settings of every target of the program: warnings, sanitizers and Qt string hygiene.

function(fs_target_defaults target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
    -Wnull-dereference -Wimplicit-fallthrough -Wformat=2 -Wmissing-declarations)
  if(FS_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_KEYWORDS)
endfunction()

# Numeric layers also refuse floating-point equality: comparisons go through the tolerance helpers.
function(fs_numeric_target target)
  target_compile_options(${target} PRIVATE -Wfloat-equal)
endfunction()

if(FS_FUZZ)
  # The fuzz build instruments every library for libFuzzer's coverage feedback and checks it with
  # AddressSanitizer and UndefinedBehaviorSanitizer; only the fuzz executables link the fuzzer
  # itself (tests/fuzz).
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "FS_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  if(FS_SANITIZE)
    message(FATAL_ERROR "FS_FUZZ brings its own sanitizers; leave FS_SANITIZE off")
  endif()
  # -O1 as libFuzzer recommends: several times the inputs per second of -O0, assertions kept.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined -O1)
  add_link_options(-fsanitize=address,undefined)
elseif(FS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# A layer library built from every source file below its folder (sub folders that are layers of
# their own are excluded by the caller through EXCLUDE).
function(fs_add_layer target dir)
  cmake_parse_arguments(L "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${dir}/*.cpp ${dir}/*.h ${dir}/*.hpp)
  foreach(ex IN LISTS L_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "^${ex}/")
  endforeach()
  if(NOT srcs)
    # A layer whose first sources are still to come builds as an empty library, so that the
    # targets above it can already name it.
    set(empty ${CMAKE_BINARY_DIR}/empty_${target}.cpp)
    file(WRITE ${empty} "// no sources yet\n")
    set(srcs ${empty})
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  fs_target_defaults(${target})
endfunction()
