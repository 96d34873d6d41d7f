#include "check/ProgramRef.h"

#include "config/Cp1252.h"

ProgramRef ProgramRefOf(const MuxConfig& cfg, int k) {
  const char* name = cfg.A.Services[k].ServiceName;
  return {k + 1, Cp1252ToUtf8(FieldText(name, sizeof cfg.A.Services[k].ServiceName))};
}

std::string ProgramLabel(const ProgramRef& program) {
  return "program " + std::to_string(program.number) + " \"" + program.name + '"';
}
