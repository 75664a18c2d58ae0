// Where particle effects meet the rest of the engine: reading a particle file, finding its
// texture and logging. Kept in one place so the system itself knows no file layout.
#pragma once

#include <string>

namespace gv {

class Texture;

namespace particle_files {

// Reads `file` through the search paths. False, with `problem` saying why, when it cannot.
bool readText(const std::string& file, std::string& text, std::string& problem);
// The texture `textureFile` names, looked up as is and then beside `particleFile`; null
// when neither exists.
Texture* loadTexture(const std::string& textureFile, const std::string& particleFile);
void logProblem(const std::string& line);

}  // namespace particle_files
}  // namespace gv
