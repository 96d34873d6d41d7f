#pragma once
// The temporary files a whole-or-nothing write holds while it runs, kept where a signal handler can
// reach them: a process stopped by SIGINT, SIGTERM, SIGHUP or SIGPIPE removes them before it ends,
// so an interrupted write leaves the target as it was and nothing beside it.

#include <csignal>
#include <filesystem>

// Registers a temporary file; returns its slot, or -1 when every slot is taken (the file is then not
// removed on a signal, only by its writer).
int RegisterTemporaryFile(const std::filesystem::path& path);
// Forgets the slot once its file was renamed or removed.
void ForgetTemporaryFile(int slot);

// Holds back the signals that remove the files while it lives, so a file created and then registered
// cannot be left behind by a signal between the two steps.
class CleanupSignalsHeld {
 public:
  CleanupSignalsHeld();
  ~CleanupSignalsHeld();
  CleanupSignalsHeld(const CleanupSignalsHeld&) = delete;
  CleanupSignalsHeld& operator=(const CleanupSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// Installs the handlers that remove the registered files and then end the process by the same
// signal, as it would have ended without them. Signals the process ignores stay ignored.
void RemoveTemporaryFilesOnSignals();
