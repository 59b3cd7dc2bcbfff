# Shared build rules: build types, the floating-point contract, warnings and the
# per-target include roots.

# The physics core must round every multiplication and addition on its own, so
# contraction into fused multiply-add is off for every target, third-party code
# compiled here included. No fast-math flag is ever added.
add_compile_options(-ffp-contract=off -fno-fast-math)

# Test: sanitizers for every test run. Release: playing and benchmarks.
set(BENTFOLD_SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
string(JOIN " " BENTFOLD_SANITIZE_FLAGS ${BENTFOLD_SANITIZE})
set(CMAKE_C_FLAGS_TEST "-O1 -g ${BENTFOLD_SANITIZE_FLAGS}" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_TEST "-O1 -g ${BENTFOLD_SANITIZE_FLAGS}" CACHE STRING "" FORCE)
set(CMAKE_EXE_LINKER_FLAGS_TEST "${BENTFOLD_SANITIZE_FLAGS}" CACHE STRING "" FORCE)
set(CMAKE_SHARED_LINKER_FLAGS_TEST "${BENTFOLD_SANITIZE_FLAGS}" CACHE STRING "" FORCE)
set(CMAKE_MODULE_LINKER_FLAGS_TEST "${BENTFOLD_SANITIZE_FLAGS}" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)

set(BENTFOLD_WARNINGS -Wall -Wextra -Wpedantic -Werror)

# Every CMakeLists.txt one level below `dir` is added, so a new module folder
# joins the build without editing its parent.
function(bentfold_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${dir} ${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${dir}/${child} AND EXISTS ${dir}/${child}/CMakeLists.txt
       AND NOT child MATCHES "^(build|\\.)")
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# A target sees only the include roots of what it links: each target exposes a
# folder of its own in the build tree holding one link to its source folder, so
# `#include "engine/containers/KvArray.h"` compiles only where `lattix` is linked.
function(bentfold_expose target source_folder)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${source_folder})
  set(root ${CMAKE_BINARY_DIR}/include_roots/${target})
  get_filename_component(parent ${root}/${rel} DIRECTORY)
  # A build tree from before a root was narrowed (`engine` to `engine/api`)
  # holds a link where a folder now belongs; through it the whole old folder
  # would stay visible.
  set(prefix ${root})
  string(REPLACE "/" ";" parts ${rel})
  foreach(part IN LISTS parts)
    set(prefix ${prefix}/${part})
    if(prefix STREQUAL "${root}/${rel}")
      break()
    endif()
    if(IS_SYMLINK ${prefix})
      file(REMOVE ${prefix})
    endif()
  endforeach()
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${rel})
    file(CREATE_LINK ${source_folder} ${root}/${rel} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# Our own code: warnings as errors.
function(bentfold_defaults target)
  target_compile_options(${target} PRIVATE ${BENTFOLD_WARNINGS})
endfunction()

# A static library from every source below `folder` (recursively).
function(bentfold_library target folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(sources)
    add_library(${target} STATIC ${sources})
    bentfold_defaults(${target})
  else()
    add_library(${target} INTERFACE)
  endif()
  bentfold_expose(${target} ${folder})
endfunction()

# A GoogleTest program from every source in the calling folder; each test case is
# its own CTest test, so every case runs in a fresh process and in parallel.
function(bentfold_test target)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${target} ${sources})
  bentfold_defaults(${target})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()

