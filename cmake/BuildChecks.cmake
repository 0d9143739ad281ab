# Build variants that prove the code clean: sanitizers, warnings as errors and
# the libFuzzer instrumentation. All off by default; scripts/sanitize.sh and
# scripts/fuzz.sh switch them on in build folders of their own.

set(ORV_SANITIZE "" CACHE STRING
  "Sanitizer build: 'address' (AddressSanitizer with UndefinedBehaviorSanitizer) or 'thread' (ThreadSanitizer)")
set_property(CACHE ORV_SANITIZE PROPERTY STRINGS "" address thread)
option(ORV_WERROR "Treat compiler warnings as errors" OFF)
option(ORV_FUZZ "Build the libFuzzer targets in fuzz/ (clang only)" OFF)

if(ORV_WERROR)
  add_compile_options(-Werror)
endif()

if(ORV_SANITIZE STREQUAL "address")
  # A finding must end the process: no recovery after undefined behaviour.
  set(_orv_san -fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(ORV_SANITIZE STREQUAL "thread")
  set(_orv_san -fsanitize=thread)
elseif(NOT ORV_SANITIZE STREQUAL "")
  message(FATAL_ERROR "ORV_SANITIZE must be empty, 'address' or 'thread', not '${ORV_SANITIZE}'")
endif()

if(ORV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ORV_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  if(NOT ORV_SANITIZE STREQUAL "")
    message(FATAL_ERROR "ORV_FUZZ brings its own sanitizers; leave ORV_SANITIZE empty")
  endif()
  # Every library gets the coverage instrumentation; only the fuzz targets
  # link the libFuzzer driver (fuzz/CMakeLists.txt).
  set(_orv_san -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
endif()

if(_orv_san)
  add_compile_options(${_orv_san} -fno-omit-frame-pointer)
  add_link_options(${_orv_san})
endif()
