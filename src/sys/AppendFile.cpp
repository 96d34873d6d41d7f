#include "sys/AppendFile.h"

#include <fcntl.h>

#include "sys/RegularFile.h"

FileResult OpenAppendFile(const std::filesystem::path& path, OwnedFd& file) {
  return OpenRegularFile(path, O_RDWR | O_APPEND | O_CREAT, file);
}
