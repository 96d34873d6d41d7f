#pragma once
// The programs and GStreamer elements the tests run (scripts/test-tools.txt), as found when the tests
// were configured. A missing one fails the test that needs it, naming the package to install: a test
// never skips for a tool the machine lacks.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

// Success when every named program or element was found; otherwise a failure naming each missing one
// with its Debian package. A name the list does not hold fails too, so a test cannot forget the list.
::testing::AssertionResult ToolsFound(std::initializer_list<std::string_view> names);

// The path of a listed program (empty when it was not found).
std::string ToolPath(std::string_view program);
