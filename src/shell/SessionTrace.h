#pragma once
// QR7710_TRACE=FILE traces the link of the window's whole session into FILE. A trace that cannot
// be opened (a folder, a file that is no trace, no permission) is reported and the window runs
// without one: the operator asked for a diagnosis, not to be stopped.

#include <memory>

#include "link/LinkTrace.h"

inline constexpr const char* kSessionTraceVariable = "QR7710_TRACE";

// The trace the environment asks for; null when it asks for none or the file cannot take it.
std::shared_ptr<LinkTrace> TraceOfEnvironment();
