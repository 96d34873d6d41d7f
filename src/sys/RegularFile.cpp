#include "sys/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

OpenedFile OpenRegularFile(const std::filesystem::path& path, int flags) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (const FileResult refused = RegularFileCheck(info); !refused) return {refused, {}};
  } else if (errno != ENOENT || (flags & O_CREAT) == 0) {
    return {{errno}, {}};
  }
  // O_NONBLOCK: should a FIFO have taken the file's place since the check, opening it returns at
  // once, and the check on the open file below refuses it.
  OwnedFd opened(::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
  if (opened.get() < 0) return {{errno}, {}};
  if (::fstat(opened.get(), &info) != 0) return {{errno}, {}};
  if (const FileResult refused = RegularFileCheck(info); !refused) return {refused, {}};
  return {{}, std::move(opened)};
}
