/*
 * Keeps the folder last chosen for each kind of file in the user's QSettings, under a key built
 * from the kind. It hands that folder back only while it still exists on disk.
 */
#include "ui/RecentFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace ui {
namespace {

// Where Qt keeps a user's settings of this application (~/.config/<organisation>/<application>.conf).
QSettings UserSettings() { return QSettings(QSettings::UserScope, "Corvane", "qr7710-config"); }

QString KeyOf(const QString& kind) { return "FileDialogs/" + kind + "Folder"; }

}  // namespace

QString LastFolderOf(const QString& kind) {
  const QString folder = UserSettings().value(KeyOf(kind)).toString();
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void RememberFolderOf(const QString& kind, const QString& chosenPath) {
  // Only the folder is kept, not the file: the absolute path of the chosen file's parent.
  UserSettings().setValue(KeyOf(kind), QFileInfo(chosenPath).absolutePath());
}

}  // namespace ui
