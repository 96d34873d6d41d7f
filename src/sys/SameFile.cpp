/*
 * Compares paths by device and inode when both files exist, and by resolved path when neither
 * does.
 */
#include "sys/SameFile.h"

#include <sys/stat.h>
#include <unistd.h>

bool NameSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat first {}, second {};
  const bool firstExists = ::stat(a.c_str(), &first) == 0;
  const bool secondExists = ::stat(b.c_str(), &second) == 0;
  if (firstExists && secondExists) return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  if (firstExists || secondExists) return false;
  // Two names of files yet to be made are one file when they resolve to one place.
  std::error_code error;
  // weakly_canonical resolves the existing leading part and keeps the rest, so 'out.json' and
  // './out.json' resolve to one absolute path.
  const std::filesystem::path resolvedA = std::filesystem::weakly_canonical(a, error);
  if (error) return false;
  const std::filesystem::path resolvedB = std::filesystem::weakly_canonical(b, error);
  return !error && resolvedA == resolvedB;
}

bool IsFileOnStandardInput(const std::filesystem::path& path) {
  struct stat input {}, named {};
  // A path that cannot be stat'ed is never the file on standard input.
  if (::fstat(STDIN_FILENO, &input) != 0 || !S_ISREG(input.st_mode)) return false;
  return ::stat(path.c_str(), &named) == 0 && named.st_dev == input.st_dev && named.st_ino == input.st_ino;
}
