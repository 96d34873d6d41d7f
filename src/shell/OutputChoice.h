#pragma once
// The file chosen for a write of the window is refused when it reaches one of the write's inputs
// or one of the files the window works with, named directly or through a link: replacing it would
// destroy what the output is made from, or what the window needs next.

#include <QString>
#include <filesystem>
#include <vector>

#include "config/AppPaths.h"

struct NamedInput {
  std::filesystem::path path;
  QString what;  // as the refusal names it: "the capture of input 1"
};

// The files of the Config folder the window reads and writes: the port file and the two images.
std::vector<NamedInput> ConfigFolderFiles(const AppPaths& paths);

// True, after saying which input it reaches, when `output` is one of `inputs`; false otherwise.
bool RefuseOutputOverInput(const QString& output, const std::vector<NamedInput>& inputs);
