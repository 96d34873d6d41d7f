#pragma once
// Whether two paths reach one file, so a command or a form never writes its output over one of its
// own inputs: the same device and inode, links followed. Two paths of files yet to be made are one
// file when they resolve to one place; an existing file and a missing one never are.

#include <filesystem>

bool NameSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Whether `path` names the regular file standard input reads (`qrmux import - -o y.json < y.json`):
// the same device and inode. False when standard input is no regular file (a pipe, a terminal).
bool IsFileOnStandardInput(const std::filesystem::path& path);
