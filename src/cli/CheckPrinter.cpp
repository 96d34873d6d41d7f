#include "cli/CheckPrinter.h"

#include <string>

#include "cli/EscapedText.h"
#include "cli/JsonWriter.h"

namespace {

// Lines carry service names from files of any origin: their control characters are escaped.
std::string Printed(std::string_view utf8) { return EscapedText(utf8, "\\"); }

void ProgramJson(JsonWriter& json, std::string_view key, const ProgramRef& program) {
  json.BeginObject(key);
  json.Number("number", program.number);
  json.String("name", program.name);
  json.EndObject();
}

}  // namespace

void PrintFindingsText(std::ostream& out, const std::vector<Finding>& findings) {
  for (const Finding& f : findings) out << SeverityName(f.severity) << ' ' << f.code << ": " << Printed(f.message) << '\n';
  out << FindingsSummary(findings) << '\n';
}

void PrintFindingsJson(std::ostream& out, const std::vector<Finding>& findings) {
  JsonWriter json(out);
  json.BeginArray();
  for (const Finding& f : findings) {
    json.BeginObject();
    json.String("severity", SeverityName(f.severity));
    json.String("code", f.code);
    json.String("message", f.message);
    json.BeginArray("programs");
    for (const ProgramRef& program : f.programs) ProgramJson(json, {}, program);
    json.EndArray();
    json.BeginArray("ghostEntries");
    for (int entry : f.ghostEntries) json.Number(entry);
    json.EndArray();
    if (f.pid) json.Number("pid", *f.pid);
    if (f.input) json.Number("input", *f.input);
    if (f.serviceId) json.Number("serviceId", *f.serviceId);
    json.EndObject();
  }
  json.EndArray();
}

void PrintDifferencesText(std::ostream& out, const std::vector<Difference>& differences, std::string_view sides) {
  if (differences.empty()) return;
  for (const Difference& d : differences) out << Printed(d.line) << '\n';
  out << differences.size() << (differences.size() == 1 ? " difference" : " differences") << sides << ".\n";
}

void PrintDifferencesJson(std::ostream& out, const std::vector<Difference>& differences) {
  JsonWriter json(out);
  json.BeginArray();
  for (const Difference& d : differences) {
    json.BeginObject();
    json.String("kind", DifferenceKindName(d.kind));
    json.String("message", d.line);
    if (d.programA) ProgramJson(json, "programA", *d.programA);
    if (d.programB) ProgramJson(json, "programB", *d.programB);
    if (d.ghost) {
      json.BeginObject("ghost");
      json.Number("entry", d.ghost->entry);
      json.Number("input", d.ghost->input);
      json.Number("pidIn", d.ghost->pidIn);
      json.Number("pidOut", d.ghost->pidOut);
      json.EndObject();
    }
    if (!d.field.empty()) {
      json.String("field", d.field);
      json.String("a", d.valueA);
      json.String("b", d.valueB);
    }
    json.EndObject();
  }
  json.EndArray();
}
