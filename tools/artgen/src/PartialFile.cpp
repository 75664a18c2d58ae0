/*
 * Names the temporary file beside its target, so the final rename stays within one folder.
 */
#include "PartialFile.h"

namespace gv::artgen {

std::filesystem::path partialPathFor(const std::filesystem::path& file) {
  std::filesystem::path partial = file;
  partial += ".partial";
  return partial;
}

bool moveIntoPlace(const std::filesystem::path& partial, const std::filesystem::path& file,
                   std::string& error) {
  std::error_code ec;
  std::filesystem::rename(partial, file, ec);
  if (!ec) return true;
  // The message is built first, because the removal below reuses `ec`.
  error = "cannot rename " + partial.string() + ": " + ec.message();
  std::filesystem::remove(partial, ec);
  return false;
}

}  // namespace gv::artgen
