/*
 * Checks a document's raw bytes before parsing, refusing a NUL byte or nesting deeper than
 * kDeepestJsonNesting. It also turns byte offsets into the line-and-column places that problems
 * report. The nesting scan ignores brackets inside strings and their escapes.
 */
#include "json/JsonTextLimits.h"

#include <algorithm>

std::string LineAndColumn(std::string_view text, std::size_t offset) {
  // An offset past the end is clamped to the text's length.
  const std::string_view before = text.substr(0, std::min(offset, text.size()));
  const std::size_t lineStart = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
  const auto line = 1 + std::count(before.begin(), before.end(), '\n');
  return "line " + std::to_string(line) + ", column " + std::to_string(before.size() - lineStart + 1);
}

std::optional<JsonProblem> UnreadableBytes(std::string_view text) {
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
    return JsonProblem{LineAndColumn(text, nul), "a NUL byte: a JSON document is text without one"};
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;  // the escaped character cannot end the string
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kDeepestJsonNesting)
        return JsonProblem{LineAndColumn(text, i), "arrays and objects nested more than " +
                                                       std::to_string(kDeepestJsonNesting) + " deep"};
    } else if (c == ']' || c == '}') {
      depth = std::max(depth - 1, 0);  // an unmatched one is the parser's syntax error
    }
  }
  return std::nullopt;
}
