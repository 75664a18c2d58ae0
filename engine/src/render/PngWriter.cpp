/*
 * Writes the picture to a ".part" file beside its destination and renames it over the path only
 * once complete; a failure removes the partial file.
 */
#include "gv/render/PngWriter.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "PngFile.h"

namespace gv {

bool savePng(const SDL_Surface& rgba, const std::string& path, std::string& error) {
  const std::string temporary = path + ".part";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  bool ok = writePng(rgba, file, error);
  // Closing flushes buffered bytes and can fail too; an earlier error keeps its message.
  if (std::fclose(file) != 0 && ok) {
    error = std::strerror(errno);
    ok = false;
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = std::strerror(errno);
    ok = false;
  }
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

}  // namespace gv
