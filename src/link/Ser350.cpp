#include "link/Ser350.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "config/AppPaths.h"
#include "image/PacketFramer.h"
#include "link/ReceiveRing.h"
#include "link/SerialPort.h"
#include "sys/WakeEvent.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kReaderStartDelay = 1000ms;  // bytes that arrive meanwhile wait in the driver
constexpr auto kReaderPause = 1ms;          // per packet and per empty read
constexpr auto kReadTimeoutConstant = 50ms;
constexpr auto kTimeoutPerByte = 1ms;  // reads and writes alike

}  // namespace

struct SerialLinkState {
  // What Open was asked to open; every reconnect opens it again.
  struct Target {
    std::optional<int> port;         // "COM<port>" through the Config folder rule
    std::filesystem::path device;    // or this device path
    std::string name;                // the name messages use
  };

  std::atomic<bool> stopping{true};  // closed until the first Open
  std::atomic<bool> connected{false};

  std::mutex lock;  // every read, write, close-on-error and reconnect on the port
  // Shared so that a read waiting outside the lock keeps its descriptor open even when a writer
  // closes the port on an error meanwhile; the descriptor closes when the last user lets go.
  std::shared_ptr<SerialPort> port;  // guarded by `lock`
  Target target;                     // guarded by `lock`
  std::filesystem::path configDir;   // guarded by `lock`; empty until set or first needed

  std::thread reader;  // started and joined on the user's thread only
  WakeEvent wake;      // signalled when the link stops, so the reader's waits end at once
  ReceiveRing ring;

  std::mutex sinkLock;
  LinkMessageSink sink;        // guarded by `sinkLock`
  LinkClosedSink closedSink;   // guarded by `sinkLock`
  // Held while a packet is traced, so the sink's calls never overlap and their times only rise.
  std::mutex traceLock;
  LinkTraceSink traceSink;  // guarded by `traceLock`
};

namespace {

using State = SerialLinkState;

// The link whose reader runs on this thread, if any: only that link's Close must not wait for it.
thread_local const State* tReaderOf = nullptr;

std::string NotAvailableText(const std::string& name) { return name + " não disponivel"; }
std::string SettingsRefusedText(const std::string& name) { return "Erro de configuracao de " + name; }

// Hands `text` to the message sink (stderr without one). The sink is copied under the lock and
// called outside it, so it may itself call into the link.
void Deliver(State& s, const std::string& text) {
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

void Trace(State& s, LinkDirection direction, PacketView packet) {
  std::lock_guard guard(s.traceLock);
  if (s.traceSink) s.traceSink(direction, packet, std::chrono::steady_clock::now());
}

void Close(State& s) {
  s.stopping = true;
  s.wake.Signal();
  if (tReaderOf != &s && s.reader.joinable()) s.reader.join();
  std::lock_guard guard(s.lock);
  s.port.reset();
  s.connected = false;
}

void Error(State& s, const std::string& text) {
  Close(s);
  LinkClosedSink closedSink;  // copied under the lock and called outside it, as Deliver does
  {
    std::lock_guard guard(s.sinkLock);
    closedSink = s.closedSink;
  }
  if (closedSink) closedSink();
  Deliver(s, text);
}

std::filesystem::path DevicePathLocked(State& s) {
  if (!s.target.port) return s.target.device;
  if (s.configDir.empty()) s.configDir = PathsOfRunningExecutable().configDir;
  return ComPortDevicePath(s.configDir, *s.target.port);
}

// Opens the saved target with `lock` held. On failure the link is stopped and closed there and
// then; the caller hands the message to Error once the lock is released, so the sink never runs
// under the lock.
LinkOpenResult ReopenLocked(State& s) {
  s.port.reset();
  s.connected = false;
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
  s.connected = true;
  return result;
}

// Closes after a failed read or write on `failed`, unless a reconnect already replaced it, then
// reconnects when the link is not stopping. Lock held.
std::optional<std::string> RecoverLocked(State& s, const std::shared_ptr<SerialPort>& failed) {
  if (failed) failed->ReleaseExclusiveUse();
  if (failed && s.port == failed) {
    s.port.reset();
    s.connected = false;
  }
  if (s.connected || s.stopping) return std::nullopt;
  const LinkOpenResult reopened = ReopenLocked(s);
  if (reopened) return std::nullopt;
  return PortOpenFailureText(s.target.name, *reopened.failure);
}

// The locked primitive with reconnect, on the reader thread only: bytes moved into `buffer`, 0 on
// any failure or reconnect. A read of n bytes returns after at most 50 + n ms with what arrived.
std::size_t ReadBytes(State& s, std::span<uint8_t> buffer) {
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
  if (failure) Error(s, *failure);
  if (!port) return 0;

  // The wait for bytes runs outside the lock so a writer never waits out a read's time-out; only
  // moving the bytes takes the lock.
  const int count = static_cast<int>(buffer.size());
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
    const SerialPort::Transfer moved = port->ReadAvailable(buffer.data() + got, count - got);
    got += moved.count;
    lost = moved.lost;
  }
  if (!lost) return static_cast<std::size_t>(got);
  {
    std::lock_guard guard(s.lock);
    failure = RecoverLocked(s, port);
  }
  if (failure) Error(s, *failure);
  return 0;
}

// The locked primitive with reconnect: a write of n bytes gives up after n ms.
void WriteBytes(State& s, std::span<const uint8_t> bytes) {
  if (s.stopping) return;
  std::optional<std::string> failure;
  {
    std::lock_guard guard(s.lock);
    std::shared_ptr<SerialPort> port = s.connected && !s.stopping ? s.port : nullptr;
    if (port) {
      const int count = static_cast<int>(bytes.size());
      const SerialPort::Transfer moved = port->Write(bytes.data(), count, count * kTimeoutPerByte);
      if (moved.lost) failure = RecoverLocked(s, port);
    } else {
      failure = RecoverLocked(s, nullptr);
    }
  }
  if (failure) Error(s, *failure);
}

// Frames the next packet, reading only the bytes the packet begun still misses, so nothing of the
// packet after it is taken. Nothing when the link stops first: a partial packet never reaches the
// ring.
std::optional<DevicePacket> ReadPacket(State& s, PacketFramer& framer) {
  DevicePacket bytes;
  for (;;) {
    if (s.stopping) return std::nullopt;
    const std::size_t got = ReadBytes(s, std::span(bytes).first(framer.missing()));
    std::optional<DevicePacket> framed;
    framer.Feed(std::span(bytes).first(got), [&framed](const DevicePacket& packet) {
      framed = packet;
      return true;
    });
    if (framed) return framed;
    if (got == 0) s.wake.WaitFor(kReaderPause);
  }
}

void ReaderLoop(State& s) {
  tReaderOf = &s;
  s.wake.WaitFor(kReaderStartDelay);
  PacketFramer framer;
  while (!s.stopping) {
    s.wake.WaitFor(kReaderPause);
    const std::optional<DevicePacket> packet = ReadPacket(s, framer);
    if (!packet) continue;
    Trace(s, LinkDirection::Received, *packet);
    if (!s.ring.Push(*packet)) Trace(s, LinkDirection::Dropped, *packet);
  }
}

LinkOpenResult OpenTarget(State& s, State::Target target) {
  Close(s);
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
    Error(s, failureText);
    return result;
  }
  s.reader = std::thread([&s] { ReaderLoop(s); });
  return result;
}

}  // namespace

std::string PortOpenFailureText(const std::string& portName, const PortOpenFailure& failure) {
  if (failure.step == PortOpenStep::SettingsRefused) return SettingsRefusedText(portName);
  // Serial devices belong to the dialout group: a user outside it finds the port there but closed.
  const bool denied = failure.error == EACCES || failure.error == EPERM;
  return NotAvailableText(portName) + (denied ? "\npermission denied: add your user to the dialout group" : "");
}

SerialLink::SerialLink() : state_(std::make_unique<State>()) {}

SerialLink::~SerialLink() { Close(); }

void SerialLink::SetMessageSink(LinkMessageSink sink) {
  std::lock_guard guard(state_->sinkLock);
  state_->sink = std::move(sink);
}

void SerialLink::SetClosedSink(LinkClosedSink sink) {
  std::lock_guard guard(state_->sinkLock);
  state_->closedSink = std::move(sink);
}

void SerialLink::SetTraceSink(LinkTraceSink sink) {
  std::lock_guard guard(state_->traceLock);
  state_->traceSink = std::move(sink);
}

void SerialLink::SetConfigDir(const std::filesystem::path& configDir) {
  std::lock_guard guard(state_->lock);
  state_->configDir = configDir;
}

LinkOpenResult SerialLink::Open(int port) { return OpenTarget(*state_, State::Target{port, {}, ComPortName(port)}); }

LinkOpenResult SerialLink::OpenDevice(const std::filesystem::path& device, const std::string& portName) {
  return OpenTarget(*state_, State::Target{std::nullopt, device, portName});
}

void SerialLink::Close() { ::Close(*state_); }

bool SerialLink::IsConnected() const { return state_->connected; }

void SerialLink::SendPacket(PacketView packet) {
  if (state_->stopping) return;
  Trace(*state_, LinkDirection::Sent, packet);
  WriteBytes(*state_, packet);
}

bool SerialLink::TakePacket(std::span<uint8_t, kPacketSize> destination) {
  return state_->ring.Take(destination);
}

int SerialLink::BytesWaiting() const {
  std::lock_guard guard(state_->lock);
  return state_->connected && state_->port ? state_->port->BytesWaiting() : 0;
}

uint32_t SerialLink::DroppedPackets() const { return state_->ring.droppedPackets(); }

void SerialLink::Error(const std::string& text) { ::Error(*state_, text); }

void SerialLink::Message(const std::string& text) { Deliver(*state_, text); }
