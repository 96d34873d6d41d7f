/*
 * Opens the program or ghost editor over the given record as a modal dialog that lives on the
 * stack, so every call builds a fresh editor and destroys it once ShowModal returns.
 */
#include "editors/EditorHost.h"

#include "editors/QR7714_Ghost.h"
#include "editors/QR7714_Prog.h"
#include "ui/Dialogs.h"

void OpenProgramEditor(QWidget* owner, MuxConfig& record, const MainWindowAccess& mainWindow) {
  Tfrm_CfgProg editor(owner, record, mainWindow);
  ui::ShowModal(editor);
}

void OpenGhostEditor(QWidget* owner, MuxConfig& record, const MainWindowAccess& mainWindow) {
  Tfrm_CfgGhost editor(owner, record, mainWindow);
  ui::ShowModal(editor);
}
