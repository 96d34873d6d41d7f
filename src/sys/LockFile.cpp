/*
 * Records errno when the file cannot open; TryLock attempts a non-blocking flock only while not
 * yet held.
 */
#include "sys/LockFile.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

LockFile::LockFile(const std::filesystem::path& path)
    : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666)) {
  if (fd_.get() < 0) result_.error = errno;
}

bool LockFile::TryLock() {
  if (!held_ && result_) held_ = ::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0;
  return held_;
}
