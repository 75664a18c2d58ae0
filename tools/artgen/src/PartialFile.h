// Generated files are written under a ".partial" name and renamed when complete, so an
// interrupted build never leaves a truncated picture or sound that looks finished.
#pragma once

#include <filesystem>
#include <string>

namespace gv::artgen {

std::filesystem::path partialPathFor(const std::filesystem::path& file);
// Renames `partial` to `file`; on failure removes `partial` and says why in `error`.
bool moveIntoPlace(const std::filesystem::path& partial, const std::filesystem::path& file,
                   std::string& error);

}  // namespace gv::artgen
