// gv_artgen: synthesises the placeholder sounds of *.sound manifests into the build tree.
// Run by the asset build; pictures are SVG sources rendered by librsvg (docs/assets.md).
//
//   gv_artgen --out DIR [--sox PROGRAM] MANIFEST...

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "SoundManifest.h"
#include "SoundRenderer.h"

namespace {

namespace fs = std::filesystem;
using namespace gv::artgen;

struct Options {
  fs::path out;
  fs::path sox = "/usr/bin/sox";
  std::vector<fs::path> manifests;
};

void usage() {
  std::fprintf(stderr,
               "usage: gv_artgen --out DIR [--sox PROGRAM] MANIFEST...\n"
               "  *.sound manifests run sox; pictures are rendered from assets/art/*.svg\n");
}

bool parseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--out" && hasValue) {
      options.out = argv[++i];
    } else if (arg == "--sox" && hasValue) {
      options.sox = argv[++i];
    } else if (!arg.starts_with("--")) {
      options.manifests.emplace_back(arg);
    } else {
      return false;
    }
  }
  return !options.out.empty() && !options.manifests.empty();
}

// Every fault of the manifest is listed before giving up, so one edit fixes them all.
template <typename Manifest>
bool reportErrors(const fs::path& path, const Manifest& manifest) {
  for (const ManifestError& error : manifest.errors) {
    std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), error.line, error.message.c_str());
  }
  return manifest.errors.empty();
}

bool makeSounds(const fs::path& path, const Options& options) {
  SoundManifest manifest = SoundManifest::load(path);
  if (!reportErrors(path, manifest)) return false;
  SoundRenderer renderer(options.sox);
  for (const SoundEntry& entry : manifest.sounds) {
    if (!renderer.make(entry, options.out / entry.name)) {
      std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), entry.line, renderer.error().c_str());
      return false;
    }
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
  for (const fs::path& manifest : options.manifests) {
    if (manifest.extension() != ".sound") {
      std::fprintf(stderr, "%s: not a .sound manifest\n", manifest.c_str());
      return 1;
    }
    if (!makeSounds(manifest, options)) return 1;
  }
  return 0;
}
