#include "cli/CheckPrinter.h"

#include <string>

#include "config/EscapedText.h"
#include "json/JsonText.h"

namespace {

// Lines carry service names from files of any origin: their control characters are escaped.
std::string Printed(std::string_view utf8) { return EscapedText(utf8, "\\"); }

using Json = nlohmann::ordered_json;

Json ProgramJson(const ProgramRef& program) { return Json{{"number", program.number}, {"name", program.name}}; }

}  // namespace

void PrintFindingsText(std::ostream& out, const std::vector<Finding>& findings, std::string_view linePrefix) {
  for (const Finding& f : findings)
    out << linePrefix << SeverityName(f.severity) << ' ' << f.code << ": " << Printed(f.message) << '\n';
  out << linePrefix << FindingsSummary(findings) << '\n';
}

void PrintFindingsJson(std::ostream& out, const std::vector<Finding>& findings) {
  Json list = Json::array();
  for (const Finding& f : findings) {
    Json finding{{"severity", SeverityName(f.severity)}, {"code", f.code}, {"message", f.message}};
    finding["programs"] = Json::array();
    for (const ProgramRef& program : f.programs) finding["programs"].push_back(ProgramJson(program));
    finding["ghostEntries"] = f.ghostEntries;
    if (f.pid) finding["pid"] = *f.pid;
    if (f.input) finding["input"] = *f.input;
    if (f.serviceId) finding["serviceId"] = *f.serviceId;
    list.push_back(std::move(finding));
  }
  out << JsonText(list);
}

void PrintDifferencesText(std::ostream& out, const std::vector<Difference>& differences, std::string_view sides) {
  if (differences.empty()) return;
  for (const Difference& d : differences) out << Printed(d.line) << '\n';
  out << differences.size() << (differences.size() == 1 ? " difference" : " differences") << sides << ".\n";
}

void PrintDifferencesJson(std::ostream& out, const std::vector<Difference>& differences) {
  Json list = Json::array();
  for (const Difference& d : differences) {
    Json difference{{"kind", DifferenceKindName(d.kind)}, {"message", d.line}};
    if (d.programA) difference["programA"] = ProgramJson(*d.programA);
    if (d.programB) difference["programB"] = ProgramJson(*d.programB);
    if (d.ghost)
      difference["ghost"] = Json{
          {"entry", d.ghost->entry}, {"input", d.ghost->input}, {"pidIn", d.ghost->pidIn}, {"pidOut", d.ghost->pidOut}};
    if (!d.field.empty()) {
      difference["field"] = d.field;
      difference["a"] = d.valueA;
      difference["b"] = d.valueB;
    }
    list.push_back(std::move(difference));
  }
  out << JsonText(list);
}
