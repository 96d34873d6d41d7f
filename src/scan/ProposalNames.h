#pragma once
// A service's name as the record stores it: Windows-1252 bytes, at most 10 of them, no blanks around
// them, and no two programs alike (the editors find a program by its name).

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct RecordName {
  std::string bytes;                 // Windows-1252
  std::vector<std::string> changes;  // each change from the name found, for people (UTF-8)
};

// The name for a service named `utf8` (as a receiver shows it) with service ID `serviceId` on the
// output: control characters dropped, characters Windows-1252 lacks as '?', cut to 10 bytes, a
// nameless service called "SID <id>", and a name already in `taken` given the first free suffix
// "~2", "~3", ... within the 10 bytes. The name is added to `taken`.
RecordName NameForRecord(std::string_view utf8, uint16_t serviceId, std::set<std::string>& taken);
