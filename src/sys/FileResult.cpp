/*
 * Turns an error code into a readable reason and sorts a stat result into regular file, folder or
 * other.
 */
#include "sys/FileResult.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

std::string FileResult::Reason() const {
  if (error == 0) return {};
  if (error == kNotRegularFile) return "not a regular file";
  return std::strerror(error);
}

FileResult RegularFileCheck(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return {EISDIR};
  if (!S_ISREG(info.st_mode)) return {FileResult::kNotRegularFile};
  return {};
}
