#include "ts/DvbText.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "config/Cp1252.h"
#include "config/ReceiverText.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;
// Single-byte tables put their control codes at 0x80..0x9F and the two-byte BMP table at
// 0xE080..0xE09F (and so does UTF-8): 0x86/0x87 switch emphasis on and off, 0x8A is CR/LF.
constexpr char32_t kControlFirst = 0x80, kControlLast = 0x9F, kLineBreak = 0x8A;
constexpr char32_t kBmpControlBase = 0xE000;

class Converter {
 public:
  explicit Converter(const char* from) : cd_(iconv_open("UTF-32LE", from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // The code points of `bytes`; a byte sequence the table does not hold becomes one U+FFFD and
  // conversion goes on after it. Nothing when this system's iconv lacks the table.
  std::optional<std::u32string> Convert(std::span<const uint8_t> bytes) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // a converter used before starts in its initial state
    std::u32string out;
    auto* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
      char32_t chunk[64];
      auto* outAt = reinterpret_cast<char*>(chunk);
      std::size_t outLeft = sizeof chunk;
      const std::size_t done = iconv(cd_, &in, &inLeft, &outAt, &outLeft);
      out.append(chunk, (sizeof chunk - outLeft) / sizeof(char32_t));
      if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
        out.push_back(kReplacement);  // an invalid or cut sequence: skip one byte and go on
        ++in;
        --inLeft;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      }
    }
    return out;
  }

 private:
  iconv_t cd_;
};

// The text of one character table, its control codes told apart from characters.
std::string FromCodePoints(const std::u32string& points, char32_t controlBase) {
  std::string text;
  for (char32_t c : points) {
    if (c >= controlBase + kControlFirst && c <= controlBase + kControlLast) {
      if (c == controlBase + kLineBreak) text += '\n';
      continue;
    }
    AppendUtf8(text, c);
  }
  return text;
}

std::string Replacements(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) AppendUtf8(text, kReplacement);
  return text;
}

// The converter from `table`, opened once per thread: looking a table up costs far more than a name's
// conversion, and an SDT that changes every cycle brings thousands of names a second.
Converter& ConverterFor(const char* table) {
  thread_local std::map<std::string_view, std::unique_ptr<Converter>> converters;
  std::unique_ptr<Converter>& converter = converters[table];
  if (!converter) converter = std::make_unique<Converter>(table);
  return *converter;
}

std::string Decode(const char* table, std::span<const uint8_t> bytes, char32_t controlBase = 0) {
  const std::optional<std::u32string> points = ConverterFor(table).Convert(bytes);
  return points ? FromCodePoints(*points, controlBase) : Replacements(bytes.size());
}

// DVB's default table: ISO/IEC 6937 with the euro sign, as receivers read names without a selector.
std::string DecodeDefaultTable(std::span<const uint8_t> bytes) {
  std::string text;
  std::size_t from = 0;
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && bytes[i] != kLineBreak) continue;
    const auto part = bytes.subspan(from, i - from);
    text += AsReceiversShow(std::string_view(reinterpret_cast<const char*>(part.data()), part.size()));
    if (i < bytes.size()) text += '\n';
    from = i + 1;
  }
  return text;
}

constexpr const char* kIso8859[] = {nullptr,       "ISO-8859-1",  "ISO-8859-2",  "ISO-8859-3",
                                    "ISO-8859-4",  "ISO-8859-5",  "ISO-8859-6",  "ISO-8859-7",
                                    "ISO-8859-8",  "ISO-8859-9",  "ISO-8859-10", "ISO-8859-11",
                                    nullptr,       "ISO-8859-13", "ISO-8859-14", "ISO-8859-15"};

std::string DecodeIso8859(int part, std::span<const uint8_t> bytes) {
  const char* table = part > 0 && part < 16 ? kIso8859[part] : nullptr;
  return table != nullptr ? Decode(table, bytes) : Replacements(bytes.size());
}

// The text without the C0 control codes a table may hold (the NUL bytes names are padded with, for
// one): receivers show nothing for them. The line breaks the CR/LF code became stay.
std::string WithoutControls(std::string text) {
  std::erase_if(text, [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\n'; });
  return text;
}

std::string DecodeSelected(std::span<const uint8_t> carried) {
  if (carried.empty()) return {};
  const uint8_t selector = carried[0];
  if (selector == 0x00) return {};  // selects no table: an empty name padded with NUL bytes
  if (selector >= 0x20) return DecodeDefaultTable(carried);
  const auto rest = carried.subspan(1);
  if (selector >= 0x01 && selector <= 0x0B) return DecodeIso8859(selector + 4, rest);
  switch (selector) {
    case 0x10:  // 0x10, then the part of ISO/IEC 8859 in two bytes
      if (carried.size() < 3 || carried[1] != 0x00) return Replacements(carried.size());
      return DecodeIso8859(carried[2], carried.subspan(3));
    case 0x11: return Decode("UCS-2BE", rest, kBmpControlBase);
    case 0x13: return Decode("GB2312", rest);
    case 0x14: return Decode("BIG5", rest);
    case 0x15: return Decode("UTF-8", rest, kBmpControlBase);
    default: return Replacements(rest.size());
  }
}

}  // namespace

std::string DvbTextToUtf8(std::span<const uint8_t> carried) { return WithoutControls(DecodeSelected(carried)); }
