#include "sys/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "sys/OwnedFd.h"

InputBytes ReadInputFile(const std::filesystem::path& path, std::size_t limit) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {{errno}, {}};
  if (const FileResult refused = RegularFileCheck(info); !refused) return {refused, {}};
  // O_NONBLOCK: should a FIFO have taken the file's place since the check, opening it returns at
  // once, and the check on the open file below refuses it.
  const OwnedFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return {{errno}, {}};
  if (::fstat(fd.get(), &info) != 0) return {{errno}, {}};
  if (const FileResult refused = RegularFileCheck(info); !refused) return {refused, {}};

  InputBytes input;
  input.bytes.resize(limit);
  std::size_t got = 0;
  while (got < limit) {
    const ssize_t n = ::read(fd.get(), input.bytes.data() + got, limit - got);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return {{errno}, {}};
    }
    got += static_cast<std::size_t>(n);
  }
  input.bytes.resize(got);
  return input;
}
