# Options shared by every target of our own (third-party code is built without them).
function(veltrin_target_options target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  # Sources are UTF-8; narrow string literals become GBK, the program's text
  # encoding, so the system's own texts stand in the code as written.
  # GB18030 encodes every GBK character with GBK's own bytes and can also
  # express the few library literals outside GBK (<chrono>'s "\u00b5s").
  # clang has no -fexec-charset other than UTF-8: the fuzz build (clang only)
  # keeps UTF-8 literals, which changes the texts' bytes, not the code paths.
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -fexec-charset=GB18030)
  endif()
  if(WIN32)
    # Only system DLL imports: no MinGW runtime DLLs beside the exe.
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
    target_compile_definitions(${target} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
  endif()
endfunction()

# One GoogleTest executable registered with CTest. Native runs list each case
# through gtest discovery; under Wine the whole executable is one CTest test
# (discovery would start Wine once per build).
function(veltrin_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  veltrin_target_options(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
  else()
    include(GoogleTest)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
