#pragma once
// The serial link to the device: a port, a reader thread that frames incoming bytes into 188-byte
// packets on 0x47 / 0xB8, and the receive ring those packets wait in. Each SerialLink owns its own,
// so one process may hold several links, each to its own device.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "image/DevicePacket.h"
#include "link/SerialPort.h"

inline constexpr const char* kLinkCaption = "QR7710-8 Multiplixer 8x1 - Corvane";

// Where link errors go: the window shows a stop-icon box with kLinkCaption (on the UI thread), the
// command line prints to stderr. May be called from the reader thread; must not block on the UI.
using LinkMessageSink = std::function<void(const std::string& text)>;
// Told when an error has closed the link (a lost line whose reconnect failed, a failed open), just
// before the message goes to the message sink, so a window can show its disconnected state. Same
// rules: may be called from the reader thread; must not block on the UI.
using LinkClosedSink = std::function<void()>;

// Where a link trace hears of the packets: every packet SendPacket sends (Sent), every packet the
// reader frames, before it enters the receive ring (Received), and once more a received packet the
// full ring dropped (Dropped), with the time it was traced. Called on the sending thread and on the
// reader thread, one call at a time, so the times only rise; a call holds up the other direction,
// so it must be quick. Once SetTraceSink returns, the sink it replaced is not called.
enum class LinkDirection { Sent, Received, Dropped };
using LinkTraceSink =
    std::function<void(LinkDirection direction, PacketView packet, std::chrono::steady_clock::time_point when)>;

// What an open came to: the link is open, or the device it tried and why that failed.
struct LinkOpenResult {
  std::optional<PortOpenFailure> failure;  // nullopt: the link is open
  std::filesystem::path device;

  explicit operator bool() const { return !failure; }
};

// The message of a failed open of `portName`: "<name> não disponivel" or "Erro de configuracao de
// <name>"; a port the user may not open adds the cause and the remedy on a second line.
std::string PortOpenFailureText(const std::string& portName, const PortOpenFailure& failure);

struct SerialLinkState;  // the port, the reader, the ring and the sinks of one link

class SerialLink {
 public:
  SerialLink();
  // Closes the link, waiting for its reader to end.
  ~SerialLink();
  SerialLink(const SerialLink&) = delete;
  SerialLink& operator=(const SerialLink&) = delete;

  void SetMessageSink(LinkMessageSink sink);
  void SetClosedSink(LinkClosedSink sink);
  void SetTraceSink(LinkTraceSink sink);
  // The folder holding Config/COMn symlinks (the executable's Config folder by default).
  void SetConfigDir(const std::filesystem::path& configDir);

  // Opens "COM<port>" (Config/COMn when that link exists, else /dev/ttyS<n-1>), starts the reader.
  // On failure Error has shown the port's message ("COMn não disponivel") before it returns.
  // Called on the user's thread; an open link is closed first, so a link never holds more than one
  // port and one reader.
  LinkOpenResult Open(int port);
  // Opens an explicit device path under a port name used in messages (the command line's --device).
  LinkOpenResult OpenDevice(const std::filesystem::path& device, const std::string& portName);
  // Stops the reader and closes the port. On the user's thread it waits for the reader to end
  // first, so no read runs on a closed descriptor; on the reader thread it only stops and closes.
  void Close();
  bool IsConnected() const;
  void SendPacket(PacketView packet);
  // The oldest packet the reader framed into `destination`; false, leaving it untouched, when the
  // ring is empty.
  bool TakePacket(std::span<uint8_t, kPacketSize> destination);
  // Bytes on their way to the ring: received by the port's driver, not yet taken by the reader. 0
  // when the link is closed.
  int BytesWaiting() const;
  // Packets the reader framed while the receive ring was full (they were dropped), since the link
  // was made.
  uint32_t DroppedPackets() const;
  // Closes the link, tells the closed sink, then hands `text` to the message sink.
  void Error(const std::string& text);
  // Hands `text` to the message sink and leaves the link as it is (a transfer that cannot start).
  void Message(const std::string& text);

 private:
  std::unique_ptr<SerialLinkState> state_;
};
