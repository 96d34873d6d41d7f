/*
 * Looks names up in the configured list kTestTools, and turns every missing or unlisted tool into
 * a single gtest failure that names each one with its package.
 */
#include "TestTools.h"

#include "TestToolList.h"

namespace {

// A linear search that returns nullptr for a name not in the list.
const TestToolEntry* FindTestTool(std::string_view name) {
  for (const TestToolEntry& tool : kTestTools)
    if (name == tool.name) return &tool;
  return nullptr;
}

}  // namespace

::testing::AssertionResult ToolsFound(std::initializer_list<std::string_view> names) {
  std::string missing;
  for (const std::string_view name : names) {
    const TestToolEntry* tool = FindTestTool(name);
    if (!tool)
      missing += "\n  " + std::string(name) + " is not listed in scripts/test-tools.txt: add it with its package";
    else if (*tool->found == '\0')
      missing += "\n  " + std::string(name) + " (" + tool->kind + ") was not found: install the Debian package " +
                 tool->package;
  }
  if (missing.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "tools this test runs are missing:" << missing
                                       << "\n(scripts/install-deps.sh --test installs them; then configure again)";
}

std::string ToolPath(std::string_view program) {
  const TestToolEntry* tool = FindTestTool(program);
  return tool ? tool->found : "";
}
