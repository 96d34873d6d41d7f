#pragma once
// The packet source a command's SOURCE argument names: "udp://..." a live stream, anything else a
// capture file. Any other "scheme://" is refused rather than taken for a file name (write
// ./NAME for a file that really is called so).

#include <memory>
#include <string>

#include "ts/PacketSource.h"
#include "ts/UdpPacketSource.h"

// Never null: when the source cannot be opened (an unreadable file, a bad address, a port in use),
// error() says why before the first Next(). `live` applies to live streams; its stop event also
// ends a capture early, at the next block.
std::unique_ptr<PacketSource> OpenPacketSource(const std::string& text, const LiveSourceOptions& live = {});
