/*
 * Turns the text of a sound manifest into entries, each holding either a synth recipe or a tune,
 * and collects faults instead of stopping at the first. Parsing goes line by line: an entry is
 * kept only if its fields pass and its name is new, otherwise its line number and reason join the
 * errors. Loading reads the file, then hands its text to the same parser.
 */
#include "SoundManifest.h"

#include <fstream>
#include <set>
#include <sstream>

namespace gv::artgen {
namespace {

std::string parseSound(const ManifestLine& line, SoundEntry& entry) {
  if (line.fields.size() < 3) {
    return "expected 'name seconds recipe...', got " + std::to_string(line.fields.size()) +
           " field(s)";
  }
  entry.name = line.fields[0];
  entry.line = line.number;
  if (std::string why = ManifestReader::checkName(entry.name, ".mp3"); !why.empty()) return why;
  if (!ManifestReader::parseDouble(line.fields[1], entry.seconds) ||
      entry.seconds < SoundManifest::kMinSeconds || entry.seconds > SoundManifest::kMaxSeconds) {
    return "length '" + line.fields[1] + "' must be seconds from 0.05 to 30";
  }
  for (std::size_t i = 2; i < line.fields.size(); ++i) {
    const std::string& word = line.fields[i];
    if (word.find(';') != std::string::npos) return "';' is not allowed in a manifest line";
    entry.recipe.push_back(word);
  }
  // The field count checked above guarantees a first recipe word. "tune music/a.abc loop" gives
  // three words and sets loop; any other third word is refused.
  if (entry.recipe[0] == "tune") {
    const bool loop = entry.recipe.size() == 3 && entry.recipe[2] == "loop";
    if (entry.recipe.size() != 2 && !loop) return "expected 'tune FILE.abc [loop]'";
    if (std::string why = ManifestReader::checkName(entry.recipe[1], ".abc"); !why.empty())
      return why;
    entry.tune = entry.recipe[1];
    entry.loop = loop;
    // An entry ends up with a recipe or a tune, not both; SoundRenderer::make() chooses by whether
    // tune is empty.
    entry.recipe.clear();
  }
  return {};
}

}  // namespace

SoundManifest SoundManifest::parse(std::string_view text) {
  SoundManifest manifest;
  // No remainder: every recipe word is handed to sox as its own argument.
  ManifestReader reader(text, static_cast<std::size_t>(-1));
  ManifestLine line;
  std::set<std::string> seen;
  while (reader.next(line)) {
    SoundEntry entry;
    std::string why = parseSound(line, entry);
    // Only names of well-formed lines are remembered, so a faulty line does not make a later good
    // one a duplicate.
    if (why.empty() && !seen.insert(entry.name).second)
      why = "'" + entry.name + "' is listed twice";
    if (why.empty()) {
      manifest.sounds.push_back(std::move(entry));
    } else {
      manifest.errors.push_back({line.number, why});
    }
  }
  return manifest;
}

SoundManifest SoundManifest::load(const std::filesystem::path& path) {
  std::vector<ManifestError> errors;
  const std::optional<std::string> text = ManifestReader::readFile(path, errors);
  if (!text) {
    SoundManifest manifest;
    manifest.errors = std::move(errors);
    return manifest;
  }
  return parse(*text);
}

}  // namespace gv::artgen
