/*
 * Runs a command on core 0 and measures it. The caller pins itself first, so the spawned child
 * inherits the pin, and wait4 gives the child's own CPU time and peak memory. A failed spawn or
 * wait returns the default ChildRun: not ok, exit code -1, zeros.
 */
#include "ChildRun.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace {
constexpr int kCpu = 0;
}  // namespace

ChildRun RunOnOneCore(const std::vector<std::string>& argv, bool quiet) {
  std::vector<char*> args;
  // posix_spawnp takes non-const pointers; these point into `argv`, which outlives the call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The child inherits the core. posix_spawn, not fork: a forked child's peak memory would count the
  // benchmark's own pages it held until exec.
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(kCpu, &one);
  sched_setaffinity(0, sizeof one, &one);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // The clock starts before the spawn, so wall time includes process start-up.
  const auto start = std::chrono::steady_clock::now();
  pid_t child = -1;
  const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ChildRun run;
  if (spawned != 0) return run;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return run;
  run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Seconds and microseconds are summed separately: user 1.5 s plus system 0.7 s gives 1 + 1.2 =
  // 2.2.
  run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.peakRssKb = usage.ru_maxrss;
  // A child ended by a signal keeps exitCode -1, so ok stays false.
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  run.ok = run.exitCode == 0;
  return run;
}
