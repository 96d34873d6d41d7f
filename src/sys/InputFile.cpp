/*
 * Reads at most `limit` bytes from a regular file into a buffer sized up front, then shrunk to
 * what was read.
 */
#include "sys/InputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "sys/RegularFile.h"

InputBytes ReadInputFile(const std::filesystem::path& path, std::size_t limit) {
  const OpenedFile file = OpenRegularFile(path, O_RDONLY);
  if (!file.result) return {file.result, {}};

  InputBytes input;
  input.bytes.resize(limit);
  std::size_t got = 0;
  while (got < limit) {
    const ssize_t n = ::read(file.fd.get(), input.bytes.data() + got, limit - got);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      // A read error discards whatever was already read.
      return {{errno}, {}};
    }
    got += static_cast<std::size_t>(n);
  }
  input.bytes.resize(got);
  return input;
}
