# Looks for every program and GStreamer element scripts/test-tools.txt lists and writes what it found into
# generated/TestToolList.h, which tests/support/TestTools.cpp reads: a test whose tool is missing fails, naming
# the tool and the package that brings it.
set(qr_tool_list ${CMAKE_SOURCE_DIR}/scripts/test-tools.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${qr_tool_list})
file(STRINGS ${qr_tool_list} qr_tool_lines REGEX "^(program|element) ")

set(qr_tool_entries "")
foreach(line IN LISTS qr_tool_lines)
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(GET fields 0 kind)
  list(GET fields 1 name)
  list(GET fields 2 package)
  set(found "")
  if(kind STREQUAL "program")
    string(MAKE_C_IDENTIFIER "QR_TOOL_${name}" variable)
    find_program(${variable} ${name})
    if(${variable})
      set(found ${${variable}})
    endif()
  elseif(QR_TOOL_gst_inspect_1_0)
    # An element is found when gst-inspect-1.0 knows it; its "path" is the element's name.
    execute_process(COMMAND ${QR_TOOL_gst_inspect_1_0} --exists ${name} RESULT_VARIABLE missing
                    OUTPUT_QUIET ERROR_QUIET)
    if(missing EQUAL 0)
      set(found ${name})
    endif()
  endif()
  if(NOT found)
    message(STATUS "Test tool missing: ${name} (Debian package ${package}); the tests that use it will fail")
  endif()
  string(APPEND qr_tool_entries "    {\"${kind}\", \"${name}\", \"${found}\", \"${package}\"},\n")
endforeach()

file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/TestToolList.h CONTENT [[
#pragma once
// Made by tests/TestTools.cmake from scripts/test-tools.txt when the tests were configured.

struct TestToolEntry {
  const char* kind;     // "program" or "element"
  const char* name;
  const char* found;    // the program's path, the element's name; empty when missing
  const char* package;  // the Debian package that brings it
};

inline constexpr TestToolEntry kTestTools[] = {
@qr_tool_entries@};
]] @ONLY)
