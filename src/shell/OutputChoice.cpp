/*
 * Lists the Config folder files the window depends on, and turns down an output path that names
 * any given input, telling the user which one it reaches.
 */
#include "shell/OutputChoice.h"

#include "sys/SameFile.h"
#include "ui/Dialogs.h"

std::vector<NamedInput> ConfigFolderFiles(const AppPaths& paths) {
  return {{paths.portFile, "the port file"},
          {paths.imageToSend, "the image Send loads into the device"},
          {paths.imageReadBack, "the image read back from the device"}};
}

// Stops at the first input the path reaches, so only that one is named; an empty input list
// refuses nothing.
bool RefuseOutputOverInput(const QString& output, const std::vector<NamedInput>& inputs) {
  const std::filesystem::path outputPath = output.toStdString();
  for (const NamedInput& input : inputs) {
    if (!NameSameFile(outputPath, input.path)) continue;
    ui::MessageBox(QString("%1 is %2: choose another file, please. Nothing was written.").arg(output, input.what),
                   ui::kAppCaption, ui::kMbExclamation);
    return true;
  }
  return false;
}
