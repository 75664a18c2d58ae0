/*
 * Turns manifest text into a list of pictures and a list of errors. Loading reads the file and
 * hands its text to the parser, which takes one content line at a time from ManifestReader, checks
 * its name, size and optional flag, and files it under one list or the other. A wrong line does
 * not stop the parse, so one run reports them all.
 */
#include "ArtManifest.h"

#include <set>

namespace gv::artgen {
namespace {

// "AxB" with both sides whole positive numbers.
bool parsePair(std::string_view s, int& a, int& b) {
  // Only the first 'x' splits: "10x20x30" leaves "20x30" for the second number, which parseInt
  // refuses because it must use up the whole text.
  std::size_t x = s.find('x');
  if (x == std::string_view::npos) return false;
  return ManifestReader::parseInt(s.substr(0, x), a) &&
         ManifestReader::parseInt(s.substr(x + 1), b) && a > 0 && b > 0;
}

// Returns the reason the line is wrong, or an empty text with `entry` filled.
std::string parsePicture(const ManifestLine& line, PictureEntry& entry) {
  if (line.fields.size() < 2) {
    return "expected 'name WxH [plain]', got " + std::to_string(line.fields.size()) + " field(s)";
  }
  entry.name = line.fields[0];
  entry.line = line.number;
  if (std::string why = ManifestReader::checkName(entry.name, ".png"); !why.empty()) return why;

  // A failed pair may already have set one side of `entry`; that does no harm, because parse()
  // drops an entry that comes with a reason.
  if (!parsePair(line.fields[1], entry.width, entry.height) ||
      entry.width > ArtManifest::kMaxSide || entry.height > ArtManifest::kMaxSide) {
    return "size '" + line.fields[1] + "' must be WxH, each side 1 to " +
           std::to_string(ArtManifest::kMaxSide);
  }
  // The colours, shapes and labels of the old placeholder lines now live in the SVG.
  if (line.fields.size() == 3 && line.fields[2] == "plain" && line.rest.empty()) {
    entry.plain = true;
  } else if (line.fields.size() > 2) {
    return "unexpected '" + line.fields[2] +
           "' after the size: only 'plain' may follow; the picture itself is its SVG";
  }
  return {};
}

}  // namespace

std::string PictureEntry::source() const {
  // Relies on the name ending in ".png", as checkName ensures for parsed entries; a shorter name
  // would make the length wrap around.
  return name.substr(0, name.size() - std::string_view(".png").size()) + ".svg";
}

ArtManifest ArtManifest::parse(std::string_view text) {
  ArtManifest manifest;
  // Three fields hold name, size and flag; a fourth word lands in `rest`, so "a.png 4x4 plain
  // more" is refused.
  ManifestReader reader(text, 3);
  ManifestLine line;
  std::set<std::string> seen;
  while (reader.next(line)) {
    PictureEntry entry;
    std::string why = parsePicture(line, entry);
    // The name is recorded only once the line has parsed, so a faulty line does not turn a later
    // correct one into a duplicate.
    if (why.empty() && !seen.insert(entry.name).second) {
      why = "'" + entry.name + "' is listed twice";
    }
    if (why.empty()) {
      manifest.pictures.push_back(std::move(entry));
    } else {
      manifest.errors.push_back({line.number, why});
    }
  }
  return manifest;
}

ArtManifest ArtManifest::load(const std::filesystem::path& path) {
  std::vector<ManifestError> errors;
  const std::optional<std::string> text = ManifestReader::readFile(path, errors);
  if (!text) {
    ArtManifest manifest;
    manifest.errors = std::move(errors);
    return manifest;
  }
  return parse(*text);
}

}  // namespace gv::artgen
