/*
 * Opens a log for appending, read-write and created when missing.
 */
#include "sys/AppendFile.h"

#include <fcntl.h>

OpenedFile OpenAppendFile(const std::filesystem::path& path) {
  return OpenRegularFile(path, O_RDWR | O_APPEND | O_CREAT);
}
