#pragma once
// Send's and Get's steps below the window, shared by the window and qrmux.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "config/AppPaths.h"
#include "config/MuxConfig.h"
#include "image/ImageParser.h"
#include "image/PsiSection.h"
#include "link/Utiltrp.h"
#include "sys/InputFile.h"

// The PAT version after `version`: the highest is followed by 0.
constexpr int NextPsiVersion(int version) { return (version + 1) % (kMaxPsiVersion + 1); }

// Why this configuration must not be sent (empty, a ghost PID no input map can carry, or more than
// the image's lists hold); nullopt when it may be sent. Checked before anything changes or goes on
// the link.
std::optional<std::string> SendRefusal(const MuxConfig& cfg);
// Why the tables of this configuration cannot be exported: what Send refuses, and an image that
// carries no tables (ghost PIDs only).
std::optional<std::string> TableExportRefusal(const MuxConfig& cfg);

// The header's 16-bit size field bounds what a played-back image can hold. A longer file is read up
// to the bound: the parser reads nothing past it, so the outcome is the same.
inline constexpr std::size_t kLargestImageFile = 0xFFFF;
// A played-back image file read as Get reads it: a regular file only, up to kLargestImageFile bytes.
InputBytes ReadPlayedBackImage(const std::filesystem::path& path);

// Send and Get hold the image files of the Config folder for their whole transfer, so two transfers
// from one installation (two qrmux, or the window and qrmux) never load each other's image. Another
// transfer's turn is awaited this long; then the transfer does not start and the link's message sink
// is told why (kImageFilesBusy).
inline constexpr auto kImageFilesWait = std::chrono::seconds(60);
inline constexpr const char* kImageFilesBusy =
    "Another transfer is using the image files in the Config folder; try again when it has ended.";

// Writes the image to paths.imageToSend and runs the load-and-verify transfer; ImageNotReadable
// when the image file cannot be written (or the image files stay busy), otherwise the transfer's
// result.
TransferResult BuildImage(SerialLink& link, const MuxConfig& cfg, int psiVersion, const AppPaths& paths,
                          const TransferProgressFn& progress = {});

struct GetOutcome {
  // Anything but Received: "Mux memory is empty!", nothing changed (Damaged included: no record is
  // made of a play-back the line may have damaged).
  ReceiveResult receiveResult = ReceiveResult::Received;
  bool fileRead = false;    // the read-back file could be opened
  ParsedImage parsed;       // what the parser found (programCount 0 when the file was not read)
};

// Plays the device's image back into paths.imageReadBack, confirmed by a second cycle and the CRCs,
// and parses it into `cfg`. receiveResult is
// ReadBackNotCreated when the image files stay busy.
GetOutcome GetFromDevice(SerialLink& link, MuxConfig& cfg, int& psiVersion, const AppPaths& paths,
                         const TransferProgressFn& progress = {});
