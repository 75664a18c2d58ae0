// Saves an RGBA32 or ARGB8888 picture as a PNG file, tuned for speed over size, landed whole
// through AtomicFile, so a reader never finds half a picture under the name and nothing is
// ever renamed over a device, a pipe or a folder.
// Shots, contact sheets and tools use it; screen captures write the same way.
#pragma once

#include <string>

struct SDL_Surface;

namespace gv {

// False, with the reason in `error` (and no file left under `path`), when writing fails.
bool savePng(const SDL_Surface& rgba, const std::string& path, std::string& error);

}  // namespace gv
