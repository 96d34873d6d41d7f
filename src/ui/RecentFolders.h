#pragma once
// The folder last used for each kind of file (named by its extension: "mux", "json", "ts"), kept in
// the user's settings so the file choosers open there again in the next session.

#include <QString>

namespace ui {

// The folder last used for `kind`; the home folder while none has been used, or when that folder
// is gone.
QString LastFolderOf(const QString& kind);
// Remembers the folder of `chosenPath` for `kind`.
void RememberFolderOf(const QString& kind, const QString& chosenPath);

}  // namespace ui
