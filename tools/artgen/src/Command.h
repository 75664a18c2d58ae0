#pragma once
// Runs one of the sound tools (sox, festival, ffmpeg, ...) with an argument list, never
// through a shell, so words and names from the asset sources cannot change the command.

#include <filesystem>
#include <string>
#include <vector>

namespace gv::artgen {

// Runs argv[0] (a path, or a name looked up on PATH) and waits. Its output goes to `log`
// (or is dropped when `log` is empty). False with the reason in `error` when it cannot
// start or does not exit with 0.
bool runCommand(const std::vector<std::string>& argv, const std::filesystem::path& log,
                std::string& error);

}  // namespace gv::artgen
