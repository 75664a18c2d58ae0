// Writes a picture as PNG for screen captures, shots and sheets. Tuned for speed over size:
// a capture sits between two frames, so the rows are compressed in bands on all cores at
// the fastest level, and the best compression would cost several times as long.
#pragma once

#include <cstdio>
#include <string>

struct SDL_Surface;

namespace gv {

// `rgba` holds RGBA32 or ARGB8888 pixels of an opaque picture; the file is RGB. False, with
// libpng's reason in `error`, when writing fails.
bool writePng(const SDL_Surface& rgba, std::FILE* file, std::string& error);
// The same file's bytes in memory, for a writer that lands them whole (AtomicFile).
bool encodePng(const SDL_Surface& rgba, std::string& bytes, std::string& error);

}  // namespace gv
