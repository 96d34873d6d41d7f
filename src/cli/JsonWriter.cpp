/*
 * Writes JSON through a stack holding one flag per open object or array. Key puts the comma, the
 * newline and two spaces of indentation per level before each member. Close puts the closing
 * bracket on its own line only when the container had members, so an empty one prints as {} or [].
 */
#include "cli/JsonWriter.h"

#include "cli/EscapedText.h"

void JsonWriter::Key(std::string_view key) {
  if (!hasMembers_.empty()) {
    out_ << (hasMembers_.back() ? ",\n" : "\n") << std::string(2 * hasMembers_.size(), ' ');
    hasMembers_.back() = true;
  }
  // An empty key means an array element or a top-level value, which is written without a name.
  if (!key.empty()) {
    Quoted(key);
    out_ << ": ";
  }
}

void JsonWriter::Open(std::string_view key, char bracket) {
  Key(key);
  out_ << bracket;
  hasMembers_.push_back(false);
}

void JsonWriter::Close(char bracket) {
  const bool hadMembers = hasMembers_.back();
  hasMembers_.pop_back();
  if (hadMembers) out_ << '\n' << std::string(2 * hasMembers_.size(), ' ');
  out_ << bracket;
  // Closing the outermost container ends the document with a newline.
  if (hasMembers_.empty()) out_ << '\n';
}

void JsonWriter::Number(std::string_view key, int64_t value) {
  Key(key);
  out_ << value;
}

void JsonWriter::String(std::string_view key, std::string_view utf8) {
  Key(key);
  Quoted(utf8);
}

void JsonWriter::Quoted(std::string_view text) { out_ << '"' << EscapedText(text, "\"\\") << '"'; }
