// gv_artgen: makes the sounds of the asset pack into the build tree: the effects and tunes of
// *.sound manifests and the spoken lines of the voice table (*.lines). Run by the asset build
// once a sound; pictures are SVG sources rendered by librsvg (docs/assets.md).
//
//   gv_artgen --out DIR [--only NAME] [--sox P] [--ffmpeg P] [--text2wave P]
//             [--abc2midi P] [--fluidsynth P] [--soundfont SF2] SOURCE...

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "SoundManifest.h"
#include "SoundRenderer.h"
#include "VoiceTable.h"

namespace {

namespace fs = std::filesystem;
using namespace gv::artgen;

struct Options {
  fs::path out;
  std::string only;
  SoundTools tools;
  std::vector<fs::path> sources;
};

void usage() {
  std::fprintf(stderr,
               "usage: gv_artgen --out DIR [--only NAME] [--sox P] [--ffmpeg P] [--text2wave P]\n"
               "                 [--abc2midi P] [--fluidsynth P] [--soundfont SF2] SOURCE...\n"
               "  SOURCE: a *.sound manifest (effects, tunes) or the *.lines voice table\n");
}

bool parseOptions(int argc, char** argv, Options& options) {
  const std::map<std::string_view, fs::path*> tools = {
      {"--sox", &options.tools.sox},
      {"--ffmpeg", &options.tools.ffmpeg},
      {"--text2wave", &options.tools.text2wave},
      {"--abc2midi", &options.tools.abc2midi},
      {"--fluidsynth", &options.tools.fluidsynth},
      {"--soundfont", &options.tools.soundFont},
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--out" && hasValue) {
      options.out = argv[++i];
    } else if (arg == "--only" && hasValue) {
      options.only = argv[++i];
    } else if (auto tool = tools.find(arg); tool != tools.end() && hasValue) {
      *tool->second = argv[++i];
    } else if (!arg.starts_with("--")) {
      options.sources.emplace_back(arg);
    } else {
      return false;
    }
  }
  return !options.out.empty() && !options.sources.empty();
}

// Every fault of a source is listed before giving up, so one edit fixes them all.
template <typename Source>
bool reportErrors(const fs::path& path, const Source& source) {
  for (const ManifestError& error : source.errors) {
    std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), error.line, error.message.c_str());
  }
  return source.errors.empty();
}

bool wanted(const Options& options, const std::string& name) {
  return options.only.empty() || options.only == name;
}

bool makeSounds(const fs::path& path, const Options& options, int& made) {
  SoundManifest manifest = SoundManifest::load(path);
  if (!reportErrors(path, manifest)) return false;
  // Tune paths are below assets/, the manifests' parent folder.
  const fs::path sources = path.parent_path().parent_path();
  SoundRenderer renderer(options.tools);
  for (const SoundEntry& entry : manifest.sounds) {
    if (!wanted(options, entry.name)) continue;
    if (!renderer.make(entry, sources, options.out / entry.name)) {
      std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), entry.line, renderer.error().c_str());
      return false;
    }
    ++made;
  }
  return true;
}

bool speakLines(const fs::path& path, const Options& options, int& made) {
  VoiceTable table = VoiceTable::load(path);
  if (!reportErrors(path, table)) return false;
  SoundRenderer renderer(options.tools);
  for (const VoiceLine& line : table.lines) {
    if (!wanted(options, line.name)) continue;
    if (!renderer.speak(line, *table.speaker(line.speaker), options.out / line.name)) {
      std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), line.line, renderer.error().c_str());
      return false;
    }
    ++made;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) {
    usage();
    return 2;
  }
  int made = 0;
  for (const fs::path& source : options.sources) {
    bool ok = false;
    if (source.extension() == ".sound") {
      ok = makeSounds(source, options, made);
    } else if (source.extension() == ".lines") {
      ok = speakLines(source, options, made);
    } else {
      std::fprintf(stderr, "%s: neither a .sound manifest nor a .lines voice table\n",
                   source.c_str());
    }
    if (!ok) return 1;
  }
  if (!options.only.empty() && made == 0) {
    std::fprintf(stderr, "no sound '%s' in the given sources\n", options.only.c_str());
    return 1;
  }
  return 0;
}
