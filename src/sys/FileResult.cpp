#include "sys/FileResult.h"

#include <cstring>

std::string FileResult::Reason() const {
  if (error == 0) return {};
  if (error == kNotRegularFile) return "not a regular file";
  return std::strerror(error);
}
