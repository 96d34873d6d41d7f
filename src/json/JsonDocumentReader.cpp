#include "json/JsonDocumentReader.h"

#include <functional>
#include <set>
#include <string>

#include "json/JsonPaths.h"
#include "json/JsonTextLimits.h"

namespace {

// The library's message without its "[json.exception.out_of_range.406] " prefix.
std::string WithoutExceptionId(std::string_view what) {
  const std::size_t end = what.find("] ");
  return std::string(end == std::string_view::npos ? what : what.substr(end + 2));
}

// "parse error at line 3, column 9: syntax error ..." becomes where "line 3, column 9" and the rest.
JsonProblem SyntaxProblem(const Json::parse_error& error, std::string_view text) {
  const std::string what = error.what();
  const std::size_t column = what.find("column ");
  const std::size_t reason = column == std::string::npos ? std::string::npos : what.find(": ", column);
  return {LineAndColumn(text, error.byte == 0 ? 0 : error.byte - 1),
          reason == std::string::npos ? what : what.substr(reason + 2)};
}

// The parser's own document builder, watching what it would take without a word: keys given twice
// in one object (it keeps one value), texts holding U+0000 (a record's field would end there), and
// more values than any configuration holds, which would only cost memory, or more members in one object
// (each key is looked for among its object's members): building stops there. A document of nothing
// but duplicates would cost a path for each: only the first few are reported.
class DocumentReader {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  // The largest configuration holds some 7,000 values (100 programs of every stream, 352 ghosts); its
  // largest object, a program, 12 members.
  static constexpr std::size_t kMostValues = 100'000;
  static constexpr std::size_t kMostMembers = 100;

  explicit DocumentReader(Json& document) : builder_(document) {}

  std::vector<JsonProblem> duplicates;
  std::vector<JsonProblem> nulTexts;
  std::optional<JsonProblem> beyondLimits;  // why building stopped

  bool null() { return Value() && builder_.null(); }
  bool boolean(bool value) { return Value() && builder_.boolean(value); }
  bool number_integer(number_integer_t value) { return Value() && builder_.number_integer(value); }
  bool number_unsigned(number_unsigned_t value) { return Value() && builder_.number_unsigned(value); }
  bool number_float(number_float_t value, const string_t& text) {
    return Value() && builder_.number_float(value, text);
  }
  bool binary(binary_t& value) { return Value() && builder_.binary(value); }
  bool string(string_t& value) {
    if (HoldsNul(value))
      nulTexts.push_back({Path(frames_.size()), Shown(Json(value)) + " holds a NUL character (U+0000)"});
    return Value() && builder_.string(value);
  }
  bool start_object(std::size_t elements) { return Open(true) && builder_.start_object(elements); }
  bool start_array(std::size_t elements) { return Open(false) && builder_.start_array(elements); }
  bool end_object() { return Close() && builder_.end_object(); }
  bool end_array() { return Close() && builder_.end_array(); }
  bool key(string_t& key) { return Key(key) && builder_.key(key); }
  // The builder throws the parser's exception, of its own type.
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
    return builder_.parse_error(position, token, error);
  }

 private:
  static constexpr std::size_t kMostDuplicatesReported = 10;

  struct Frame {
    bool object;
    std::set<std::string, std::less<>> keys = {};
    std::string key = {};
    std::size_t index = 0;  // an array's next element
  };

  static bool HoldsNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

  bool Open(bool object) {
    frames_.push_back({object});
    return Counted();
  }

  bool Close() {
    frames_.pop_back();
    return Value(false);
  }

  // Moves an array on to its next element and counts the value, unless it was counted when it opened.
  bool Value(bool count = true) {
    if (!frames_.empty() && !frames_.back().object) ++frames_.back().index;
    return !count || Counted();
  }

  bool Counted() {
    if (++values_ <= kMostValues) return true;
    beyondLimits =
        JsonProblem{"", "more than " + std::to_string(kMostValues) + " values: no configuration holds as many"};
    return false;
  }

  // The path of the value the first `depth` frames lead to.
  std::string Path(std::size_t depth) const {
    std::string path;
    for (std::size_t i = 0; i < depth; ++i)
      path = frames_[i].object ? Member(path, frames_[i].key) : Element(path, frames_[i].index);
    return path;
  }

  bool Key(const std::string& key);

  nlohmann::detail::json_sax_dom_parser<Json> builder_;
  std::vector<Frame> frames_;
  std::size_t values_ = 0;
};

bool DocumentReader::Key(const std::string& key) {
  Frame& object = frames_.back();
  const bool nul = HoldsNul(key);
  // Reported at the object: a path holding the key would carry the NUL into every message.
  if (nul)
    nulTexts.push_back({Path(frames_.size() - 1), "the key " + Shown(Json(key)) + " holds a NUL character (U+0000)"});
  object.key = nul ? std::string() : key;
  if (object.keys.insert(key).second) {
    if (object.keys.size() <= kMostMembers) return true;
    beyondLimits = JsonProblem{Path(frames_.size() - 1), "more than " + std::to_string(kMostMembers) +
                                                             " members: no object of a configuration has as many"};
    return false;
  }
  if (duplicates.size() > kMostDuplicatesReported) return true;
  if (duplicates.size() == kMostDuplicatesReported)
    duplicates.push_back(
        {"", "more keys are given twice: only the first " + std::to_string(kMostDuplicatesReported) + " are reported"});
  else
    duplicates.push_back({Path(frames_.size()), "the key is given twice"});
  return true;
}

}  // namespace

std::optional<Json> ReadJsonDocument(std::string_view text, std::vector<JsonProblem>& problems) {
  if (std::optional<JsonProblem> problem = UnreadableBytes(text)) {
    problems.push_back(std::move(*problem));
    return std::nullopt;
  }
  Json document;
  DocumentReader watched(document);
  try {
    Json::sax_parse(text, &watched);
  } catch (const Json::parse_error& error) {
    problems.push_back(SyntaxProblem(error, text));
    return std::nullopt;
  } catch (const Json::out_of_range& error) {  // a number beyond every range
    problems.push_back({"", WithoutExceptionId(error.what())});
    return std::nullopt;
  }
  if (watched.beyondLimits) {
    problems.push_back(std::move(*watched.beyondLimits));
    return std::nullopt;
  }
  // A text cut at its NUL would be read as another value: nothing more is read from such a document.
  if (!watched.nulTexts.empty()) {
    problems = std::move(watched.nulTexts);
    return std::nullopt;
  }
  problems = std::move(watched.duplicates);
  return document;
}
