/*
 * Renders findings and differences either as text lines closed by a summary, or as an ordered JSON
 * document headed by its format name and version. A finding's or difference's optional parts
 * become JSON members only when present. Typed field values map to null, number, boolean or
 * string.
 */
#include "cli/CheckPrinter.h"

#include <algorithm>
#include <string>

#include "config/EscapedText.h"
#include "json/JsonText.h"

namespace {

using Json = nlohmann::ordered_json;

Json ProgramJson(const ProgramRef& program) { return Json{{"number", program.number}, {"name", program.name}}; }

Json ValueJson(const FieldValue& value) {
  switch (value.kind) {
    // None becomes JSON null, so a field with no PID reads as null rather than 0. A Flag keeps 1
    // or 0 in number and comes out as true or false.
    case FieldValue::Kind::None: return nullptr;
    case FieldValue::Kind::Number: return value.number;
    case FieldValue::Kind::Flag: return value.number != 0;
    case FieldValue::Kind::Text: return value.text;
  }
  // Covers a kind value outside the four cases.
  return nullptr;
}

// ordered_json keeps insertion order, so format and version lead every document, ahead of the
// members added later.
Json Document(std::string_view format) { return Json{{"format", format}, {"version", kCheckJsonVersion}}; }

}  // namespace

void PrintFindingsText(std::ostream& out, const std::vector<Finding>& findings, std::string_view linePrefix) {
  for (const Finding& f : findings)
    out << linePrefix << SeverityName(f.severity) << ' ' << f.code << ": " << PrintedText(f.message) << '\n';
  out << linePrefix << FindingsSummary(findings) << '\n';
}

nlohmann::ordered_json FindingJson(const Finding& f) {
  Json finding{{"severity", SeverityName(f.severity)}, {"code", f.code}, {"message", f.message}};
  // programs and ghost_entries are always written, programs as an array even when empty. pid,
  // input and service_id appear only when set.
  finding["programs"] = Json::array();
  for (const ProgramRef& program : f.programs) finding["programs"].push_back(ProgramJson(program));
  finding["ghost_entries"] = f.ghostEntries;
  if (f.pid) finding["pid"] = *f.pid;
  if (f.input) finding["input"] = *f.input;
  if (f.serviceId) finding["service_id"] = *f.serviceId;
  return finding;
}

void PrintFindingsJson(std::ostream& out, const std::vector<Finding>& findings) {
  Json list = Json::array();
  for (const Finding& f : findings) list.push_back(FindingJson(f));
  const auto errors = std::count_if(findings.begin(), findings.end(), [](const Finding& f) { return f.severity == Severity::Error; });
  Json document = Document(kFindingsFormatName);
  document["errors"] = errors;
  // Every finding that is not an error counts as a warning: with 5 findings and 2 errors, warnings
  // is 3.
  document["warnings"] = static_cast<std::ptrdiff_t>(findings.size()) - errors;
  document["findings"] = std::move(list);
  out << JsonText(document);
}

void PrintDifferencesText(std::ostream& out, const std::vector<Difference>& differences, std::string_view sides) {
  // An empty list prints nothing at all; RunDiff prints its own "No differences." instead.
  if (differences.empty()) return;
  for (const Difference& d : differences) out << PrintedText(d.line) << '\n';
  // `sides` follows the count directly, so it must carry its own leading space.
  out << differences.size() << (differences.size() == 1 ? " difference" : " differences") << sides << ".\n";
}

void PrintDifferencesJson(std::ostream& out, const std::vector<Difference>& differences) {
  Json list = Json::array();
  for (const Difference& d : differences) {
    Json difference{{"kind", DifferenceKindName(d.kind)}, {"message", d.line}};
    if (d.programA) difference["program_a"] = ProgramJson(*d.programA);
    if (d.programB) difference["program_b"] = ProgramJson(*d.programB);
    if (d.ghost)
      difference["ghost"] = Json{
          {"entry", d.ghost->entry}, {"input", d.ghost->input}, {"pid_in", d.ghost->pidIn}, {"pid_out", d.ghost->pidOut}};
    // The only-in kinds leave field empty, so they get no field, a or b members. a and b come from
    // the typed values, not the printed strings.
    if (!d.field.empty()) {
      difference["field"] = d.field;
      difference["a"] = ValueJson(d.typedA);
      difference["b"] = ValueJson(d.typedB);
    }
    list.push_back(std::move(difference));
  }
  Json document = Document(kDifferencesFormatName);
  document["differences"] = std::move(list);
  out << JsonText(document);
}
