#pragma once
// The fields in which a table section on air differs from the one the configuration announces,
// each read by the same PsiTables reader on both sides: "stream 2 PID: on air 515, configured 514".

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Both sections are of one table (PAT, PMT, SDT or NIT). Empty when every field the readers give
// agrees; a section a reader refuses is named as such.
std::vector<std::string> SectionDifferences(std::span<const uint8_t> onAir, std::span<const uint8_t> configured);
