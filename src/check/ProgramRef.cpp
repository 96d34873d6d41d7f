/*
 * Names a program by its 1-based slot and UTF-8 service name, and quotes these in a label.
 */
#include "check/ProgramRef.h"

#include "config/Cp1252.h"

ProgramRef ProgramRefOf(const MuxConfig& cfg, int k) { return {k + 1, FieldUtf8(cfg.A.Services[k].ServiceName)}; }

std::string ProgramLabel(const ProgramRef& program) {
  return "program " + std::to_string(program.number) + " \"" + program.name + '"';
}
