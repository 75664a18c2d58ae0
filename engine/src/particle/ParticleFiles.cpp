#include "particle/ParticleFiles.h"

#include "gv/service/FileUtils.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"
#include "gv/texture/TextureCache.h"

namespace gv::particle_files {

bool readText(const std::string& file, std::string& text, std::string& problem) {
  FileUtils& files = Stage::get().files();
  if (!files.isFileExist(file)) {
    problem = "not found in the search paths";
    return false;
  }
  std::optional<std::string> contents = files.readText(file);
  if (!contents) {
    problem = "cannot be read";
    return false;
  }
  text = std::move(*contents);
  return true;
}

Texture* loadTexture(const std::string& textureFile, const std::string& particleFile) {
  FileUtils& files = Stage::get().files();
  // Editors write the texture's name relative to the particle file's folder.
  const size_t slash = particleFile.rfind('/');
  const std::string beside =
      slash == std::string::npos ? std::string() : particleFile.substr(0, slash + 1) + textureFile;
  const std::string& chosen =
      files.isFileExist(textureFile) || beside.empty() || !files.isFileExist(beside) ? textureFile
                                                                                     : beside;
  // The cache logs the one line for a texture that is missing everywhere.
  return Stage::get().textures().addImage(chosen);
}

void logProblem(const std::string& line) { log("particle", "%s", line.c_str()); }

}  // namespace gv::particle_files
