#include "link/Ser350.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "config/AppPaths.h"
#include "image/DevicePacket.h"
#include "link/ReceiveRing.h"
#include "link/SerialPort.h"
#include "sys/WakeEvent.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kReaderStartDelay = 1000ms;  // bytes that arrive meanwhile wait in the driver
constexpr auto kReaderPause = 1ms;          // per packet and per empty read
constexpr auto kReadTimeoutConstant = 50ms;
constexpr auto kTimeoutPerByte = 1ms;  // reads and writes alike

// What LinkOpen was asked to open; every reconnect opens it again.
struct LinkTarget {
  std::optional<int> port;         // "COM<port>" through the Config folder rule
  std::filesystem::path device;    // or this device path
  std::string name;                // the name messages use
};

struct LinkState {
  std::atomic<bool> stopping{true};  // closed until the first LinkOpen
  std::atomic<int> connected{0};

  std::mutex lock;  // every read, write, close-on-error and reconnect on the port
  // Shared so that a read waiting outside the lock keeps its descriptor open even when a writer
  // closes the port on an error meanwhile; the descriptor closes when the last user lets go.
  std::shared_ptr<SerialPort> port;  // guarded by `lock`
  LinkTarget target;                 // guarded by `lock`
  std::filesystem::path configDir;   // guarded by `lock`; empty until set or first needed

  std::thread reader;  // started and joined on the user-interface thread only
  WakeEvent wake;      // signalled when the link stops, so the reader's waits end at once
  ReceiveRing ring;

  std::mutex sinkLock;
  LinkMessageSink sink;        // guarded by `sinkLock`
  LinkClosedSink closedSink;   // guarded by `sinkLock`
  // Held while a packet is traced, so the sink's calls never overlap and their times only rise.
  std::mutex traceLock;
  LinkTraceSink traceSink;  // guarded by `traceLock`
};

// Never destroyed: a reader still running at process exit must not find its state gone.
LinkState& Link() {
  static LinkState& state = *new LinkState;
  return state;
}

thread_local bool tOnReaderThread = false;

std::string NotAvailableText(const std::string& name) { return name + " não disponivel"; }
std::string SettingsRefusedText(const std::string& name) { return "Erro de configuracao de " + name; }

// Hands `text` to the message sink (stderr without one). The sink is copied under the lock and
// called outside it, so it may itself call into the link.
void Deliver(const std::string& text) {
  LinkState& s = Link();
  LinkMessageSink sink;
  {
    std::lock_guard guard(s.sinkLock);
    sink = s.sink;
  }
  if (sink) {
    sink(text);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

void Trace(LinkDirection direction, const uint8_t* packet) {
  LinkState& s = Link();
  std::lock_guard guard(s.traceLock);
  if (s.traceSink) s.traceSink(direction, packet, std::chrono::steady_clock::now());
}

std::filesystem::path DevicePathLocked(LinkState& s) {
  if (!s.target.port) return s.target.device;
  if (s.configDir.empty()) s.configDir = PathsOfRunningExecutable().configDir;
  return ComPortDevicePath(s.configDir, *s.target.port);
}

// Opens the saved target with `lock` held. On failure the link is stopped and closed there and
// then; the caller hands the message to LinkError once the lock is released, so the sink never
// runs under the lock.
LinkOpenResult ReopenLocked(LinkState& s) {
  s.port.reset();
  s.connected = 0;
  LinkOpenResult result{std::nullopt, DevicePathLocked(s)};
  PortOpenFailure why;
  std::unique_ptr<SerialPort> port = SerialPort::Open(result.device, why);
  if (!port) {
    s.stopping = true;
    s.wake.Signal();
    result.failure = why;
    return result;
  }
  s.port = std::move(port);
  s.connected = 1;
  return result;
}

// Closes after a failed read or write on `failed`, unless a reconnect already replaced it, then
// reconnects when the link is not stopping. Lock held.
std::optional<std::string> RecoverLocked(LinkState& s, const std::shared_ptr<SerialPort>& failed) {
  if (failed) failed->ReleaseExclusiveUse();
  if (failed && s.port == failed) {
    s.port.reset();
    s.connected = 0;
  }
  if (s.connected || s.stopping) return std::nullopt;
  const LinkOpenResult reopened = ReopenLocked(s);
  if (reopened) return std::nullopt;
  return PortOpenFailureText(s.target.name, *reopened.failure);
}

// Frames the next packet into `packet`: fills 188 bytes, drops whatever precedes the first 0x47 or
// 0xB8 and reads only the bytes then missing. A packet is accepted on its first byte alone. False
// when the link stops during the fill: a partial packet never reaches the ring.
bool ReadPacket(LinkState& s, DevicePacket& packet) {
  const auto isSync = [](uint8_t b) { return b == kTsSync || b == kControlSync; };
  std::size_t have = 0;
  for (;;) {
    while (have < kPacketSize) {
      if (s.stopping) return false;
      const int got = LinkReadBytes(packet.data() + have, static_cast<int>(kPacketSize - have));
      have += static_cast<std::size_t>(got);
      if (got == 0) s.wake.WaitFor(kReaderPause);
    }
    const auto sync = std::find_if(packet.begin(), packet.end(), isSync);
    if (sync == packet.begin()) return true;
    std::copy(sync, packet.end(), packet.begin());
    have = static_cast<std::size_t>(packet.end() - sync);
  }
}

void ReaderLoop() {
  tOnReaderThread = true;
  LinkState& s = Link();
  s.wake.WaitFor(kReaderStartDelay);
  while (!s.stopping) {
    s.wake.WaitFor(kReaderPause);
    DevicePacket packet;
    if (!ReadPacket(s, packet)) continue;
    Trace(LinkDirection::Received, packet.data());
    if (!s.ring.Push(packet.data())) Trace(LinkDirection::Dropped, packet.data());
  }
}

LinkOpenResult OpenTarget(LinkTarget target) {
  LinkState& s = Link();
  LinkClose();
  s.wake.Clear();
  LinkOpenResult result;
  std::string failureText;
  {
    std::lock_guard guard(s.lock);
    s.target = std::move(target);
    s.stopping = false;
    result = ReopenLocked(s);
    if (!result) failureText = PortOpenFailureText(s.target.name, *result.failure);
  }
  if (!result) {
    LinkError(failureText);
    return result;
  }
  s.reader = std::thread(ReaderLoop);
  return result;
}

}  // namespace

std::string PortOpenFailureText(const std::string& portName, const PortOpenFailure& failure) {
  if (failure.step == PortOpenStep::SettingsRefused) return SettingsRefusedText(portName);
  // Serial devices belong to the dialout group: a user outside it finds the port there but closed.
  const bool denied = failure.error == EACCES || failure.error == EPERM;
  return NotAvailableText(portName) + (denied ? "\npermission denied: add your user to the dialout group" : "");
}

void SetLinkMessageSink(LinkMessageSink sink) {
  LinkState& s = Link();
  std::lock_guard guard(s.sinkLock);
  s.sink = std::move(sink);
}

void SetLinkClosedSink(LinkClosedSink sink) {
  LinkState& s = Link();
  std::lock_guard guard(s.sinkLock);
  s.closedSink = std::move(sink);
}

void SetLinkTraceSink(LinkTraceSink sink) {
  LinkState& s = Link();
  std::lock_guard guard(s.traceLock);
  s.traceSink = std::move(sink);
}

void SetLinkConfigDir(const std::filesystem::path& configDir) {
  LinkState& s = Link();
  std::lock_guard guard(s.lock);
  s.configDir = configDir;
}

LinkOpenResult LinkOpen(int port) { return OpenTarget(LinkTarget{port, {}, ComPortName(port)}); }

LinkOpenResult LinkOpenDevice(const std::filesystem::path& device, const std::string& portName) {
  return OpenTarget(LinkTarget{std::nullopt, device, portName});
}

void LinkClose() {
  LinkState& s = Link();
  s.stopping = true;
  s.wake.Signal();
  if (!tOnReaderThread && s.reader.joinable()) s.reader.join();
  std::lock_guard guard(s.lock);
  s.port.reset();
  s.connected = 0;
}

int LinkIsConnected() { return Link().connected; }

void LinkSendPacket(const uint8_t* packet) {
  if (Link().stopping) return;
  Trace(LinkDirection::Sent, packet);
  LinkWriteBytes(packet, static_cast<int>(kPacketSize));
}

int LinkTakePacket(uint8_t* destination) { return Link().ring.Take(destination) ? 1 : 0; }

int LinkBytesWaiting() {
  LinkState& s = Link();
  std::lock_guard guard(s.lock);
  return s.connected && s.port ? s.port->BytesWaiting() : 0;
}

uint32_t LinkDroppedPackets() { return Link().ring.droppedPackets(); }

int LinkReadBytes(uint8_t* buffer, int count) {
  LinkState& s = Link();
  std::shared_ptr<SerialPort> port;
  std::optional<std::string> failure;
  {
    std::lock_guard guard(s.lock);
    if (s.connected) {
      port = s.port;
    } else {
      failure = RecoverLocked(s, nullptr);
    }
  }
  if (failure) LinkError(*failure);
  if (!port) return 0;

  // The wait for bytes runs outside the lock so a writer never waits out a read's time-out; only
  // moving the bytes takes the lock.
  const PollDeadline deadline(kReadTimeoutConstant + count * kTimeoutPerByte);
  int got = 0;
  bool lost = false;
  while (got < count && !lost) {
    const SerialPort::Wait wait = port->WaitReadable(deadline, s.wake.fd());
    if (wait == SerialPort::Wait::TimedOut || wait == SerialPort::Wait::Woken) break;
    if (wait == SerialPort::Wait::Lost) {
      lost = true;
      break;
    }
    std::lock_guard guard(s.lock);
    const SerialPort::Transfer moved = port->ReadAvailable(buffer + got, count - got);
    got += moved.count;
    lost = moved.lost;
  }
  if (!lost) return got;
  {
    std::lock_guard guard(s.lock);
    failure = RecoverLocked(s, port);
  }
  if (failure) LinkError(*failure);
  return 0;
}

int LinkWriteBytes(const uint8_t* buffer, int count) {
  LinkState& s = Link();
  if (s.stopping) return 0;
  int written = 0;
  std::optional<std::string> failure;
  {
    std::lock_guard guard(s.lock);
    std::shared_ptr<SerialPort> port = s.connected && !s.stopping ? s.port : nullptr;
    if (port) {
      const SerialPort::Transfer moved = port->Write(buffer, count, count * kTimeoutPerByte);
      if (moved.lost) {
        failure = RecoverLocked(s, port);
      } else {
        written = moved.count;
      }
    } else {
      failure = RecoverLocked(s, nullptr);
    }
  }
  if (failure) LinkError(*failure);
  return written;
}

void LinkError(const std::string& text) {
  LinkState& s = Link();
  LinkClose();
  LinkClosedSink closedSink;  // copied under the lock and called outside it, as Deliver does
  {
    std::lock_guard guard(s.sinkLock);
    closedSink = s.closedSink;
  }
  if (closedSink) closedSink();
  Deliver(text);
}

void LinkMessage(const std::string& text) { Deliver(text); }
