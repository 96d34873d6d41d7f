/*
 * Runs shell commands with standard error saved to a file, and runs ffprobe into a JSON file
 * beside the input, whose text is parsed into `probed`. Each failure becomes a gtest assertion
 * message.
 */
#include "FfprobeSupport.h"

#include <cstdlib>

#include "FileTestSupport.h"
#include "TestTools.h"

::testing::AssertionResult RunLogged(const std::string& command, const std::filesystem::path& log) {
  const int status = std::system((command + " 2>'" + log.string() + "'").c_str());
  // std::system returns the raw wait status, so any value but 0 fails, including a nonzero exit of
  // the command.
  if (status == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << command << "\nfailed (status " << status << "): " << FileText(log);
}

::testing::AssertionResult ProbeJson(const std::filesystem::path& ts, const std::string& options,
                                     nlohmann::json& probed) {
  if (auto found = ToolsFound({"ffprobe"}); !found) return found;
  const std::filesystem::path json = ts.string() + ".json";
  const auto ran = RunLogged(
      ToolPath("ffprobe") + " -v error " + options + " -of json '" + ts.string() + "' >'" + json.string() + "'",
      ts.string() + ".log");
  if (!ran) return ran;
  // Parsing without exceptions gives a discarded value on bad text instead of throwing.
  probed = nlohmann::json::parse(FileText(json), nullptr, false);
  if (probed.is_discarded()) return ::testing::AssertionFailure() << "ffprobe printed no JSON: " << FileText(json);
  return ::testing::AssertionSuccess();
}
