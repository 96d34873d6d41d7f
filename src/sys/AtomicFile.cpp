#include "sys/AtomicFile.h"

#include "sys/TemporaryFiles.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <random>
#include <string>
#include <system_error>

namespace {

constexpr int kNameAttempts = 100;
constexpr int kSuffixLength = 6;

// A suffix nobody is likely to hold; a clash only costs another attempt.
std::string RandomSuffix() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string suffix(kSuffixLength, ' ');
  for (char& c : suffix) c = kLetters[pick(random)];
  return suffix;
}

// After a rename the folder's entry is what makes the new file last a crash; a folder that cannot
// be synced still holds the new file, so a failure here is not the write's failure.
void SyncFolderOf(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  const OwnedFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(const std::filesystem::path& target) : target_(target) { Begin(); }

void AtomicFileWriter::Begin() {
  struct stat link {};
  if (::lstat(target_.c_str(), &link) != 0) {
    if (errno != ENOENT) return Fail(errno);
    return CreateTemporary(std::nullopt);
  }
  if (S_ISLNK(link.st_mode)) {
    std::error_code error;
    target_ = std::filesystem::canonical(target_, error);  // fails for a link to nothing
    if (error) return Fail(error.value());
  }
  struct stat file {};
  if (::stat(target_.c_str(), &file) != 0) return Fail(errno);
  if (const FileResult refused = RegularFileCheck(file); !refused) return Fail(refused.error);
  CreateTemporary(file.st_mode & 07777);
}

AtomicFileWriter::~AtomicFileWriter() { RemoveTemporary(); }

void AtomicFileWriter::RemoveTemporary() {
  if (temporary_.empty()) return;
  ::unlink(temporary_.c_str());
  ForgetTemporaryFile(cleanupSlot_);
  temporary_.clear();
}

void AtomicFileWriter::Fail(int error) {
  if (result_) result_.error = error;
}

void AtomicFileWriter::CreateTemporary(std::optional<mode_t> keptMode) {
  const std::string prefix = target_.filename().string() + ".saving-";
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::filesystem::path name = target_.parent_path() / (prefix + RandomSuffix());
    const CleanupSignalsHeld held;
    // O_EXCL also refuses a link standing at the name, dangling or not.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return Fail(errno);
    }
    fd_.reset(fd);
    temporary_ = name;
    cleanupSlot_ = RegisterTemporaryFile(name);
    if (keptMode && ::fchmod(fd, *keptMode) != 0) Fail(errno);
    return;
  }
  Fail(EEXIST);
}

bool AtomicFileWriter::Write(std::span<const uint8_t> bytes) {
  while (result_ && !bytes.empty()) {
    const ssize_t written = ::write(fd_.get(), bytes.data(), bytes.size());
    if (written > 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(written));
    } else if (written < 0 && errno != EINTR) {
      Fail(errno);
    } else if (written == 0) {
      Fail(EIO);  // a regular file that takes nothing and reports no error
    }
  }
  return static_cast<bool>(result_);
}

FileResult AtomicFileWriter::Commit() {
  if (result_ && ::fsync(fd_.get()) != 0) Fail(errno);
  const int fd = fd_.release();
  if (fd >= 0 && ::close(fd) != 0) Fail(errno);
  if (result_ && ::rename(temporary_.c_str(), target_.c_str()) != 0) Fail(errno);
  if (result_) {
    ForgetTemporaryFile(cleanupSlot_);
    temporary_.clear();
    SyncFolderOf(target_);
  } else {
    RemoveTemporary();  // its own failure must not replace the error being reported
  }
  return result_;
}

FileResult WriteFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes) {
  AtomicFileWriter writer(target);
  writer.Write(bytes);
  return writer.Commit();
}
