#pragma once
// Whether two paths reach one file, so a command or a form never writes its output over one of its
// own inputs: the same device and inode, links followed. Two paths of files yet to be made are one
// file when they resolve to one place; an existing file and a missing one never are.

#include <filesystem>
#include <span>

bool NameSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// The first of `inputs` that `output` reaches, or nullptr when it reaches none of them.
const std::filesystem::path* InputNamedBy(const std::filesystem::path& output,
                                          std::span<const std::filesystem::path> inputs);
