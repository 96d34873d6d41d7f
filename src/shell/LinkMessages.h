#pragma once
// Shows the serial link's error messages as stop-icon boxes with the link's caption, on the UI
// thread. A message raised on the reader thread is posted to the UI thread and never waits for
// it; one raised on the UI thread itself (a failed Connect) is shown before the link call returns.

#include <functional>

class QObject;
class SerialLink;

void InstallLinkMessageBoxes(SerialLink& link);

// Whether the link is connected; when it is not, says "Sem comunicação serial." in a stop box, so
// an action that needs the device is refused with the reason.
bool LinkConnectedOrSaySo(const SerialLink& link);

// Runs `onClosed` on the UI thread, later, whenever an error has closed the link; never while a
// transfer's progress window is up, and not at all once `receiver` is gone.
void InstallLinkClosedHandler(SerialLink& link, QObject* receiver, std::function<void()> onClosed);
