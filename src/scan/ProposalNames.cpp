/*
 * Turns a scanned UTF-8 service name into the Windows-1252 bytes a record holds, listing each
 * change for the proposal's notes. NameForRecord walks the name one UTF-8 sequence at a time,
 * drops controls, writes '?' where Windows-1252 has no byte, trims blanks, cuts to kNameBytes,
 * names an empty result "SID n", and adds a "~n" suffix when `taken` already holds the name. One
 * `taken` set must be shared across all names of a record for them to stay distinct.
 */
#include "scan/ProposalNames.h"

#include "config/Cp1252.h"
#include "config/MuxConfig.h"

namespace {

// The byte length of the UTF-8 sequence a lead byte starts; 1 for a byte that starts none.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// C0 and C1 controls and DEL: receivers show none of them (DVB uses some to mark emphasis).
bool IsControl(std::string_view character) {
  const auto lead = static_cast<unsigned char>(character[0]);
  if (character.size() == 1) return lead < 0x20 || lead == 0x7F;
  // Two-byte controls are the C1 range U+0080..U+009F, encoded C2 80 to C2 9F.
  return character.size() == 2 && lead == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0;
}

std::string Quoted(std::string_view cp1252) { return "\"" + Cp1252ToUtf8(cp1252) + "\""; }

// The name cut to `most` bytes, without blanks at its end.
std::string CutTo(std::string_view bytes, std::size_t most) {
  return std::string(TrimBlanks(bytes.substr(0, std::min(bytes.size(), most))));
}

}  // namespace

RecordName NameForRecord(std::string_view utf8, uint16_t serviceId, std::set<std::string>& taken) {
  RecordName result;
  std::string bytes;
  bool dropped = false;
  std::string lacking;
  for (std::size_t i = 0; i < utf8.size();) {
    // The min keeps a sequence cut short at the end of the text inside it; a stray continuation
    // byte counts as one byte.
    const std::size_t length = std::min(SequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
    const std::string_view character = utf8.substr(i, length);
    i += length;
    if (IsControl(character)) {
      dropped = true;
      continue;
    }
    if (const std::optional<std::string> byte = Utf8ToCp1252(character)) {
      bytes += *byte;
    } else {
      bytes += '?';
      // Each unmappable character is listed once, so a name repeating it gives one note.
      if (lacking.find(character) == std::string::npos) lacking += character;
    }
  }
  if (dropped) result.changes.push_back("control characters dropped from the name");
  if (!lacking.empty()) result.changes.push_back("\"" + lacking + "\" has no Windows-1252 byte: written as '?'");

  std::string name(TrimBlanks(bytes));
  if (name.size() > kNameBytes) {
    const std::string cut = CutTo(name, kNameBytes);
    result.changes.push_back("name " + Quoted(name) + " cut to " + Quoted(cut) + ": the record holds " +
                             std::to_string(kNameBytes) + " bytes");
    name = cut;
  }
  if (name.empty()) {
    name = "SID " + std::to_string(serviceId);
    result.changes.push_back("no name found: named " + Quoted(name));
  }
  if (taken.contains(name)) {
    std::string unique;
    // The suffix starts at ~2, and the base is cut to leave room for it: with "News" and "News~2"
    // taken, the name becomes "News~3".
    for (int n = 2; unique.empty() || taken.contains(unique); ++n) {
      const std::string suffix = "~" + std::to_string(n);
      unique = CutTo(name, kNameBytes - suffix.size()) + suffix;
    }
    result.changes.push_back("name " + Quoted(name) + " is another program's: named " + Quoted(unique));
    name = unique;
  }
  // The name is recorded so later calls with the same set avoid it.
  taken.insert(name);
  result.bytes = name;
  return result;
}
