#pragma once
// The one file a fuzz target writes each input to, for code that reads files: named for the process,
// removed when the fuzzer ends.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

// The scratch file's path; `suffix` names its kind (".MUX", ".ts") on the first call.
inline const std::filesystem::path& ScratchFile(const char* suffix) {
  struct Removed {
    std::filesystem::path path;
    ~Removed() {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  };
  static const Removed file{std::filesystem::temp_directory_path() /
                            ("qr-fuzz-" + std::to_string(::getpid()) + suffix)};
  return file.path;
}

// Replaces the scratch file's contents with `bytes`; false when the file did not take them all.
inline bool WriteScratchFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  return file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}
