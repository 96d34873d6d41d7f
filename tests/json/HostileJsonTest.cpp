// Documents made to hurt the reader: each is refused with a problem that says why, at once, and
// never takes the process down with it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "json/ConfigurationJson.h"

namespace {

std::string ProblemLines(const std::vector<JsonProblem>& problems) {
  std::string lines;
  for (const JsonProblem& p : problems) lines += ProblemLine(p) + "\n";
  return lines;
}

std::string Repeated(const std::string& piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

const std::string kHead = R"({"format": "qr7710-config", "version": 1, )";

// Quoting a value in a message, and freeing it, walk it recursively: depth is refused before the
// parser builds anything.
TEST(HostileJson, NestingDeeperThanTheLimitIsRefusedWhereItStarts) {
  struct Case {
    const char* what;
    std::string text;
    std::string problems;
  };
  // Where the 16th array or object opened under the document's own starts.
  auto at = [](std::size_t opening) {
    return "line 1, column " + std::to_string(kHead.size() + std::string(R"("bit_rate": )").size() + 15 * opening + 1);
  };
  const std::vector<Case> cases{
      {"100,000 arrays", kHead + R"("bit_rate": )" + Repeated("[", 100'000) + Repeated("]", 100'000) + "}",
       at(1) + ": arrays and objects nested more than 16 deep\n"},
      {"100,000 objects", kHead + R"("bit_rate": )" + Repeated("{\"a\":", 100'000) + "0" + Repeated("}", 100'000) + "}",
       at(5) + ": arrays and objects nested more than 16 deep\n"},
      {"one beyond the limit", kHead + R"("bit_rate": )" + Repeated("[", 16) + Repeated("]", 16) + "}",
       at(1) + ": arrays and objects nested more than 16 deep\n"},
      {"at the limit: an ordinary refusal",
       kHead + R"("bit_rate": )" + Repeated("[", 15) + "1" + Repeated("]", 15) + "}",
       "bit_rate: [[[[[[[[[[[[[[[1]]]]]]]]]]]]]]] is not a whole number\n"},
      {"brackets inside a string are text",
       kHead + R"("network_name": ")" + Repeated("[{\\\"", 40) + "\"}",
       "network_name: \"" + Repeated("[{\\\"", 14) + "... is longer than 10 characters\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ProblemLines(ConfigurationFromJson(c.text).problems), c.problems);
  }
}

// The parser takes a NUL byte for the end of the text: what follows it would be ignored.
TEST(HostileJson, ANulByteAnywhereIsRefused) {
  using namespace std::string_literals;
  for (const std::string& text : {R"({"format": "qr7710-config", "version": 1})"s + '\0' + " garbage",
                                  R"({"format": "qr7710-config", "version": 1, "network_name": "A)"s + '\0' + "\"}",
                                  R"({"format": "qr7710-config", "version": 1, "network_name": "\)"s + '\0' + "\"}"}) {
    SCOPED_TRACE(text);
    const std::size_t column = text.find('\0') + 1;
    EXPECT_EQ(ProblemLines(ConfigurationFromJson(text).problems),
              "line 1, column " + std::to_string(column) + ": a NUL byte: a JSON document is text without one\n");
  }
}

// A NUL stored in a name would end it there: "A\u0000B" and "A\u0000C" would both be "A".
TEST(HostileJson, ANulCharacterInAnyTextIsRefusedWithItsPath) {
  const std::string text = kHead + R"("network_name": "N\u0000", "programs": [
      {"name": "A\u0000B", "service_id": 1, "pmt_pid": 256, "pcr": {"in": 100, "out": 300},
       "audio": [{"in": 101, "out": 301}], "data": [{"out": 302, "subtitle": {"language": "e\u0000g"}}]},
      {"name": "A\u0000C", "service_id": 2, "pmt_pid": 257, "pcr": {"in": 100, "out": 310},
       "audio": [{"in": 101, "out": 311}], "k\u0000": 1}]})";
  EXPECT_EQ(ProblemLines(ConfigurationFromJson(text).problems),
            "network_name: \"N\\u0000\" holds a NUL character (U+0000)\n"
            "programs[0].name: \"A\\u0000B\" holds a NUL character (U+0000)\n"
            "programs[0].data[0].subtitle.language: \"e\\u0000g\" holds a NUL character (U+0000)\n"
            "programs[1].name: \"A\\u0000C\" holds a NUL character (U+0000)\n"
            "programs[1]: the key \"k\\u0000\" holds a NUL character (U+0000)\n");
}

// Each duplicate's report names its whole path: a document of nothing but duplicates would cost
// time and memory out of all proportion to its size.
TEST(HostileJson, OnlyTheFirstKeysGivenTwiceAreReported) {
  const std::string text = kHead + R"("programs": [{)" + Repeated(R"("pmt_pid": 256, )", 40'000) + R"("name": "A"}]})";
  const auto imported = std::make_unique<ConfigurationImport>(ConfigurationFromJson(text));
  std::string expected;
  for (int i = 0; i < 10; ++i) expected += "programs[0].pmt_pid: the key is given twice\n";
  expected += "more keys are given twice: only the first 10 are reported\n";
  EXPECT_EQ(ProblemLines(imported->problems).substr(0, expected.size()), expected);
}

// Within the size cap, a document can hold millions of tiny values; each costs memory, and the
// parser's bookkeeping for each could cost time out of all proportion.
TEST(HostileJson, MoreValuesThanAnyConfigurationHoldsAreRefusedBeforeTheyAreBuilt) {
  for (const std::string& element : {std::string("[]"), std::string("{}"), std::string("0")}) {
    SCOPED_TRACE(element);
    const std::string text = kHead + R"("programs": [)" + Repeated(element + ",", 100'000) + element + "]}";
    EXPECT_EQ(ProblemLines(ConfigurationFromJson(text).problems), "more than 100000 values: no configuration holds as many\n");
  }
}

// Each key is looked for among its object's members: one object of many keys costs their square.
TEST(HostileJson, AnObjectOfMoreMembersThanAnyConfigurationHasIsRefused) {
  std::string members;
  for (int i = 0; i < 50'000; ++i) members += "\"k" + std::to_string(i) + "\": 0, ";
  const std::string text = kHead + R"("programs": [{)" + members + R"("name": "A"}]})";
  EXPECT_EQ(ProblemLines(ConfigurationFromJson(text).problems),
            "programs[0]: more than 100 members: no object of a configuration has as many\n");
}

// A document wrong in every value would cost a message for each; the first hundred say enough.
TEST(HostileJson, OnlyTheFirstHundredProblemsAreReported) {
  std::string ghosts;
  for (int i = 0; i < 352; ++i) ghosts += std::string(i == 0 ? "" : ", ") + R"({"input": 0, "in": 1, "out": 1})";
  const auto imported =
      std::make_unique<ConfigurationImport>(ConfigurationFromJson(kHead + R"("ghosts": [)" + ghosts + "]}"));
  std::string expected;
  for (int i = 0; i < 100; ++i) expected += "ghosts[" + std::to_string(i) + "].input: 0 is not an input (1..4)\n";
  EXPECT_EQ(ProblemLines(imported->problems), expected + "more problems: only the first 100 are reported\n");
}

}  // namespace
