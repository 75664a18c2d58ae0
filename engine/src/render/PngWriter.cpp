/*
 * Saves a picture as a PNG file, encoding it fully in memory first so a failed encode leaves
 * `path` untouched.
 */
#include "gv/render/PngWriter.h"

#include <optional>

#include "PngFile.h"
#include "gv/service/AtomicFile.h"

namespace gv {

bool savePng(const SDL_Surface& rgba, const std::string& path, std::string& error) {
  std::string bytes;
  if (!encodePng(rgba, bytes, error)) return false;
  const std::optional<std::string> failure = AtomicFile::writeWhole(path, bytes);
  // The optional holds the reason for a failure, so an empty one means success and `error` stays
  // as it was.
  if (failure) error = *failure;
  return !failure;
}

}  // namespace gv
