#pragma once
// The editors' message boxes, with the application's caption, over the texts of EditorMessages.h.

#include <string_view>

#include "editors/EditorMessages.h"
#include "ui/Dialogs.h"

// Shows the message with the given flags (ui::kMbExclamation, ui::kMbStop, ui::kMbYesNo).
int ShowFormMessage(std::string_view text, int flags = ui::kMbExclamation);

// Asks a Yes/No question; true only on Yes.
bool AskYes(std::string_view question);
