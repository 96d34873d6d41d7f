/*
 * Emulates the device on the master end of a pseudo-terminal, in one thread per start. The thread
 * feeds each read to a PacketFramer and hands every framed packet to DeviceProtocol. While the
 * protocol is playing, it writes the protocol's chunks back. Separate due times for input and
 * output hold both directions to the line rate when paced, and ppoll sleeps between steps until
 * data, room, a due time or the stop event. Other threads see the stored image and load count
 * under a mutex, and the playing and dropped flags through atomics. stop() joins the thread before
 * the pseudo-terminal is closed.
 */
#include "device/DeviceEmulator.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>

#include "device/DeviceProtocol.h"
#include "device/PseudoTerminal.h"
#include "image/PacketFramer.h"
#include "sys/AtomicFile.h"
#include "sys/WakeEvent.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// 1,500,000 baud with 8N1 framing moves ten bits per byte.
constexpr int64_t kLineBytesPerSecond = 150'000;
// A sender held up longer than this (the tool was not reading) restarts its pacing instead of
// bursting to catch up, as a UART does.
constexpr auto kPacingSlack = 5ms;

// Example: 188 bytes take 188,000,000,000 / 150,000 = 1,253,333 ns, about 1.25 ms.
Clock::duration LineTime(std::size_t bytes) {
  return std::chrono::nanoseconds(static_cast<int64_t>(bytes) * 1'000'000'000 / kLineBytesPerSecond);
}

// How long ppoll may sleep before `due` (never negative).
timespec Until(Clock::time_point due, Clock::time_point now) {
  // Example: 1.5 s left gives {1, 500,000,000}.
  const auto left = std::max<Clock::duration>(due - now, Clock::duration::zero());
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
  return {static_cast<time_t>(seconds.count()),
          static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count())};
}

}  // namespace

struct DeviceEmulator::Engine {
  explicit Engine(EmulatorOptions opts)
      : options(std::move(opts)), protocol(options.fault, options.storedImage),
        stored(protocol.storedImage()) {}
  void Run();
  // Handles one received packet; false when the line drops.
  bool OnPacket(const DevicePacket& packet);

  EmulatorOptions options;
  std::unique_ptr<PseudoTerminal> pty;  // touched by the device's thread only while it runs
  std::filesystem::path ptyPath;
  WakeEvent stopEvent;  // ends the device's thread
  std::thread thread;
  DeviceProtocol protocol;  // the device's thread only

  mutable std::mutex lock;
  std::vector<uint8_t> stored;  // guarded by `lock`: a copy of the protocol's image for readers
  int loads = 0;                // guarded by `lock`
  std::atomic<bool> dropped{false};
  std::atomic<bool> playing{false};  // the protocol's state, for readers on other threads
};

bool DeviceEmulator::Engine::OnPacket(const DevicePacket& packet) {
  const ProtocolEvent event = protocol.OnPacket(packet);
  // Refreshed after every packet, so playing() follows stop and play-back commands as they arrive.
  playing = protocol.playing();
  if (event.loadCompleted) {
    std::vector<uint8_t> image = protocol.storedImage();
    // The file is written before the lock is taken, so readers never wait on disk.
    if (!options.storePath.empty()) WriteFileAtomically(options.storePath, image);
    std::lock_guard guard(lock);
    stored = std::move(image);
    ++loads;
  }
  if (!event.dropLine) return true;
  pty.reset();  // the tool sees the hang-up
  dropped = true;
  return false;
}

void DeviceEmulator::Engine::Run() {
  const bool paced = options.paced;
  PacketFramer framer;
  std::array<uint8_t, kPacketSize> received{};
  std::vector<uint8_t> out;
  std::size_t outAt = 0;
  Clock::time_point outputDue = Clock::now();
  Clock::time_point inputDue = outputDue;

  for (;;) {
    const int master = pty->master();
    Clock::time_point now = Clock::now();
    // A new chunk is taken only once the previous one is fully written, and in paced mode only
    // once it is due.
    if (outAt == out.size() && protocol.playing() && (!paced || now >= outputDue)) {
      out = protocol.NextChunk();
      outAt = 0;
      // After a stall the due time restarts from at most 5 ms in the past. Example: 20 ms late
      // gives max(old, now - 5ms), so only 5 ms is sent in a burst.
      outputDue = std::max(outputDue, now - kPacingSlack) + LineTime(out.size());
    }
    if (outAt < out.size()) {
      // A partial write advances outAt by what was taken, and the rest is written on a later pass.
      const auto put = write(master, out.data() + outAt, out.size() - outAt);
      if (put > 0) outAt += static_cast<std::size_t>(put);
    }

    // Paced input is not read before inputDue, so the tool's bytes are taken no faster than the
    // line could carry them.
    const bool inputOpen = !paced || now >= inputDue;
    if (inputOpen) {
      const auto got = read(master, received.data(), received.size());
      if (got > 0) {
        const auto count = static_cast<std::size_t>(got);
        // A packet that drops the line makes Feed report false, and the thread ends.
        if (!framer.Feed(std::span(received.data(), count), [this](const DevicePacket& p) { return OnPacket(p); })) {
          return;
        }
        inputDue = std::max(inputDue, now) + LineTime(count);
        // After data, the loop runs again at once instead of sleeping.
        continue;
      }
    }

    // Sleep until there is input to take, room for output, the next paced step, or a stop.
    now = Clock::now();
    const bool outputPending = outAt < out.size();
    const bool nextChunkWaits = !outputPending && protocol.playing();
    std::optional<Clock::time_point> wakeAt;
    if (!inputOpen) wakeAt = inputDue;
    // Unpaced, a waiting chunk sets the wake time to now, so ppoll returns at once.
    if (nextChunkWaits) wakeAt = std::min(wakeAt.value_or(outputDue), paced ? outputDue : now);
    pollfd fds[2] = {
        {master, static_cast<short>((inputOpen ? POLLIN : 0) | (outputPending ? POLLOUT : 0)), 0},
        {stopEvent.fd(), POLLIN, 0}};
    // With no wake time, a null timeout lets ppoll wait only for descriptor events or the stop
    // event.
    const timespec timeout = wakeAt ? Until(*wakeAt, now) : timespec{};
    // An interrupted ppoll just runs the loop again; any other error ends the thread.
    if (ppoll(fds, 2, wakeAt ? &timeout : nullptr, nullptr) < 0 && errno != EINTR) return;
    if (fds[1].revents & POLLIN) return;
  }
}

DeviceEmulator::DeviceEmulator(EmulatorOptions options)
    : engine_(std::make_unique<Engine>(std::move(options))) {}

DeviceEmulator::~DeviceEmulator() { stop(); }

std::optional<std::string> DeviceEmulator::start() {
  Engine& e = *engine_;
  // A second start is refused while the thread or the pseudo-terminal is still there.
  if (e.thread.joinable() || e.pty) return std::string("the emulator is already running");
  std::string error;
  e.pty = PseudoTerminal::Open(error);
  if (!e.pty) return error;
  e.ptyPath = e.pty->slavePath();
  // Cleared so that a restart after a hang-up reports the new run.
  e.dropped = false;

  if (!e.options.linkPath.empty()) {
    std::error_code ec;
    const auto existing = std::filesystem::symlink_status(e.options.linkPath, ec);
    // Only a missing path or an existing symlink is replaced; any other file stops start().
    if (std::filesystem::exists(existing) && !std::filesystem::is_symlink(existing)) {
      e.pty.reset();
      return e.options.linkPath.string() + " exists and is not a symbolic link";
    }
    std::filesystem::remove(e.options.linkPath, ec);
    std::filesystem::create_symlink(e.ptyPath, e.options.linkPath, ec);
    if (ec) {
      e.pty.reset();
      return e.options.linkPath.string() + ": " + ec.message();
    }
  }

  e.stopEvent.Clear();
  // The lambda holds a reference to the Engine; stop(), which the destructor calls, joins the
  // thread before the Engine goes.
  e.thread = std::thread([&e] { e.Run(); });
  return std::nullopt;
}

void DeviceEmulator::stop() {
  Engine& e = *engine_;
  if (e.thread.joinable()) {
    // The thread is joined before the pseudo-terminal is reset, so Run never finds `pty` gone
    // under it.
    e.stopEvent.Signal();
    e.thread.join();
  }
  e.pty.reset();
  if (!e.options.linkPath.empty()) {
    std::error_code ec;
    // The link is removed only while it still points at this pseudo-terminal.
    if (std::filesystem::read_symlink(e.options.linkPath, ec) == e.ptyPath) {
      std::filesystem::remove(e.options.linkPath, ec);
    }
  }
}

// After stop() this still names the last pseudo-terminal.
std::filesystem::path DeviceEmulator::ptyPath() const { return engine_->ptyPath; }

std::vector<uint8_t> DeviceEmulator::storedImage() const {
  std::lock_guard guard(engine_->lock);
  return engine_->stored;
}

int DeviceEmulator::completedLoads() const {
  std::lock_guard guard(engine_->lock);
  return engine_->loads;
}

// Only start() clears this; stop() leaves it set.
bool DeviceEmulator::lineDropped() const { return engine_->dropped; }

bool DeviceEmulator::playing() const { return engine_->playing; }
