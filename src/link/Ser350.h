#pragma once
// The serial link to the device: one process-wide port, a reader thread that frames incoming bytes
// into 188-byte packets on 0x47 / 0xB8, and the receive ring those packets wait in.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "link/SerialPort.h"

inline constexpr const char* kLinkCaption = "QR7710-8 Multiplixer 8x1 - Corvane";

// Where link errors go: the window shows a stop-icon box with kLinkCaption (on the UI thread), the
// command line prints to stderr. May be called from the reader thread; must not block on the UI.
using LinkMessageSink = std::function<void(const std::string& text)>;
void SetLinkMessageSink(LinkMessageSink sink);
// Told when an error has closed the link (a lost line whose reconnect failed, a failed open), just
// before the message goes to the message sink, so a window can show its disconnected state. Same
// rules: may be called from the reader thread; must not block on the UI.
using LinkClosedSink = std::function<void()>;
void SetLinkClosedSink(LinkClosedSink sink);

// Where a link trace hears of the packets: every packet LinkSendPacket sends (Sent), every packet
// the reader frames, before it enters the receive ring (Received), and once more a received packet
// the full ring dropped (Dropped), with the time it was traced. Called on the sending thread and on
// the reader thread, one call at a time, so the times only rise; a call holds up the other
// direction, so it must be quick. Once SetLinkTraceSink returns, the sink it replaced is not called.
enum class LinkDirection { Sent, Received, Dropped };
using LinkTraceSink =
    std::function<void(LinkDirection direction, const uint8_t* packet, std::chrono::steady_clock::time_point when)>;
void SetLinkTraceSink(LinkTraceSink sink);

// The folder holding Config/COMn symlinks (the executable's Config folder by default).
void SetLinkConfigDir(const std::filesystem::path& configDir);

// What an open came to: the link is open, or the device it tried and why that failed.
struct LinkOpenResult {
  std::optional<PortOpenFailure> failure;  // nullopt: the link is open
  std::filesystem::path device;

  explicit operator bool() const { return !failure; }
};

// The message of a failed open of `portName`: "<name> não disponivel" or "Erro de configuracao de
// <name>"; a port the user may not open adds the cause and the remedy on a second line.
std::string PortOpenFailureText(const std::string& portName, const PortOpenFailure& failure);

// Opens "COM<port>" (Config/COMn when that link exists, else /dev/ttyS<n-1>), starts the reader.
// On failure LinkError has shown the port's message ("COMn não disponivel") before it returns.
// Called on the user-interface thread; an open link is closed first, so there is never more than
// one port and one reader.
LinkOpenResult LinkOpen(int port);
// Opens an explicit device path under a port name used in messages (the command line's --device).
LinkOpenResult LinkOpenDevice(const std::filesystem::path& device, const std::string& portName);
// Stops the reader and closes the port. On the user-interface thread it waits for the reader to
// end first, so no read runs on a closed descriptor; on the reader thread it only stops and closes.
void LinkClose();
int LinkIsConnected();
void LinkSendPacket(const uint8_t* packet);  // 188 bytes
int LinkTakePacket(uint8_t* destination);    // 188 bytes; 0 when the ring is empty
// Bytes on their way to the ring: received by the port's driver, not yet taken by the reader. 0 when
// the link is closed.
int LinkBytesWaiting();
// Packets the reader framed while the receive ring was full (they were dropped), since start-up.
uint32_t LinkDroppedPackets();
// The locked primitives with reconnect: bytes moved, 0 on any failure or reconnect. A read of n
// bytes returns after at most 50 + n ms with what arrived; a write of n bytes gives up after n ms.
int LinkReadBytes(uint8_t* buffer, int count);  // reader thread only
int LinkWriteBytes(const uint8_t* buffer, int count);
// Closes the link, tells the closed sink, then hands `text` to the message sink.
void LinkError(const std::string& text);
// Hands `text` to the message sink and leaves the link as it is (a transfer that cannot start).
void LinkMessage(const std::string& text);
