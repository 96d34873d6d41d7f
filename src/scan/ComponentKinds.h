#pragma once
// What kind of component a PMT's stream is: its stream_type says so for video and most audio; a
// private stream (0x06) is told by its descriptors (AC-3, E-AC-3, AAC or DTS audio, DVB subtitles,
// teletext).

#include <string_view>

#include "scan/ScanReport.h"
#include "ts/PsiTables.h"

ComponentKind KindOf(const PmtStream& stream);
// "video", "audio", "subtitle", "teletext", "data": the words the scan prints and its JSON carries.
std::string_view KindName(ComponentKind kind);
