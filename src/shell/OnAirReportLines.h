#pragma once
// The on-air check's report as the window lists it: a heading that says what was checked and how it
// went, the TR 101 290 indicators that fired, and the output rate measured against the configured.

#include <QString>
#include <QStringList>

#include "onair/OnAirReport.h"

// "udp://239.1.1.1:5000, 10.0 s: 2 errors, 1 warning"; "..., 6.0 s: matches the configuration, no
// TR 101 290 error" when nothing was found. `source` names what was read.
QString OnAirHeading(const QString& source, const OnAirReport& report);
// "1.4 Continuity_count_error: 3 times, first at 1.234 s, last at 5.678 s", one per indicator that
// fired, in the document's order.
QStringList OnAirIndicatorLines(const OnAirReport& report);
// "Output rate: 38001122 bit/s measured, 38001122 bit/s configured, 1142 bit/s allowed either side."
QString OnAirRateLine(const OnAirReport& report);
