#include "sys/AppendFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

FileResult OpenAppendFile(const std::filesystem::path& path, OwnedFd& file) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (const FileResult refused = RegularFileCheck(info); !refused) return refused;
  } else if (errno != ENOENT) {
    return {errno};
  }
  // O_NONBLOCK: should a FIFO have taken the file's place since the check, opening it returns at
  // once, and the check on the open file below refuses it.
  OwnedFd opened(::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
  if (opened.get() < 0) return {errno};
  if (::fstat(opened.get(), &info) != 0) return {errno};
  if (const FileResult refused = RegularFileCheck(info); !refused) return refused;
  file.reset(opened.release());
  return {};
}
