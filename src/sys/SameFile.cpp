#include "sys/SameFile.h"

#include <sys/stat.h>

bool NameSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat first {}, second {};
  if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

const std::filesystem::path* InputNamedBy(const std::filesystem::path& output,
                                          std::span<const std::filesystem::path> inputs) {
  for (const std::filesystem::path& input : inputs)
    if (NameSameFile(output, input)) return &input;
  return nullptr;
}
