// Speed of loading a scene file: a generated file of 150 nodes (most of them sprites) with a
// timeline of 20 animations and 60 tracks, read cold (scene cache and pictures empty), cold
// with the pictures already decoded, and from the cache; and jansson alone parsing the
// same text, the floor any JSON loader stands on.
//
// Goals: a full cold load (tree, timeline and pictures) under 16 ms; the loader with decoded
// pictures at most 1.5 times jansson alone. Read the medians.
#include <benchmark/benchmark.h>
#include <jansson.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "gv/base/AutoreleasePool.h"
#include "gv/host/HeadlessHost.h"
#include "gv/node/Node.h"
#include "gv/scene/SceneFile.h"
#include "gv/service/FileUtils.h"
#include "gv/stage/Stage.h"
#include "gv/texture/TextureCache.h"
#include "gv/timeline/Timeline.h"

namespace {

using namespace gv;

// The counts size the generated text; kGroups and kSpritesPerGroup also wrap the track targets, so
// changing either moves which nodes are animated.
constexpr int kGroups = 10;
constexpr int kSpritesPerGroup = 14;  // 1 root + 10 groups + 140 sprites = 151 nodes
constexpr int kAnimations = 20;
constexpr int kTracks = 60;
constexpr int kKeysPerTrack = 8;
constexpr int kFramesPerAnimation = 30;

// Indexed modulo a literal 8 in generateScene, so the length of this array and that literal must
// change together.
const char* const kPictures[] = {"home.png",  "next_btn.png",      "capture.png",
                                 "save.png",  "soundOn.png",       "soundOff.png",
                                 "black.png", "particles/star.png"};

// Streams the JSON text by hand from the constants alone, so each run measures the same input.
// JSON allows no trailing comma, hence the test for a following element after each object.
std::string generateScene() {
  std::ostringstream out;
  out << "{\n  \"format\": \"gv-scene 1\",\n  \"root\": {\"name\": \"bench\", \"size\": [640, "
         "960], "
         "\"children\": [\n";
  for (int g = 0; g < kGroups; ++g) {
    out << "    {\"name\": \"ani" << g << "\", \"children\": [\n";
    for (int s = 0; s < kSpritesPerGroup; ++s) {
      out << "      {\"name\": \"item" << s << "\", \"kind\": \"sprite\", \"texture\": \""
          << kPictures[(g + s) % 8] << "\", \"position\": [" << 40 * s << ", " << 90 * g
          << "], \"scale\": 0.5, \"opacity\": 200}" << (s + 1 < kSpritesPerGroup ? "," : "")
          << "\n";
    }
    out << "    ]}" << (g + 1 < kGroups ? "," : "") << "\n";
  }
  // Last frame, counted from 0: 20 * 30 - 1 = 599. The animations tile that range without gaps, 0
  // to 29 first and 570 to 599 last.
  const int duration = kAnimations * kFramesPerAnimation - 1;
  out << "  ]},\n  \"timeline\": {\n    \"frameRate\": 30,\n    \"duration\": " << duration
      << ",\n    \"animations\": [\n";
  for (int a = 0; a < kAnimations; ++a) {
    out << "      {\"name\": \"anim" << a << "\", \"from\": " << a * kFramesPerAnimation
        << ", \"to\": " << (a + 1) * kFramesPerAnimation - 1 << "}"
        << (a + 1 < kAnimations ? "," : "") << "\n";
  }
  out << "    ],\n    \"tracks\": [\n";
  const char* properties[] = {"position", "scale", "rotation", "opacity"};
  // Property, group and item each cycle with their own period. Group and item together repeat only
  // after 70 tracks, so the 60 tracks all target different sprites; track 13 is the opacity of
  // ani3/item13.
  for (int t = 0; t < kTracks; ++t) {
    const std::string property = properties[t % 4];
    out << "      {\"node\": \"ani" << t % kGroups << "/item" << t % kSpritesPerGroup
        << "\", \"property\": \"" << property << "\", \"keys\": [";
    for (int k = 0; k < kKeysPerTrack; ++k) {
      // Integer division spaces the keys 599 / 7 = 85 frames apart, so the last of the 8 falls on
      // 595, still inside the duration.
      const int frame = k * (duration / (kKeysPerTrack - 1));
      out << (k > 0 ? ", " : "") << "[" << frame;
      // A key is its frame followed by the values: two numbers for position, one for the others.
      // Opacity falls from 255 to 115 at the last key, so it stays within a byte.
      if (property == "position") out << ", " << 10 * k << ", " << 20 * k;
      if (property == "scale") out << ", " << 0.5 + 0.1 * k;
      if (property == "rotation") out << ", " << 5 * k;
      if (property == "opacity") out << ", " << 255 - 20 * k;
      out << "]";
    }
    out << "]}" << (t + 1 < kTracks ? "," : "") << "\n";
  }
  out << "    ]\n  }\n}\n";
  return out.str();
}

// A headless stage reading the pack's pictures, with the generated file on disk.
struct World {
  World() {
    // The host comes first because its writable folder is needed for the path below.
    host = std::make_unique<HeadlessHost>();
    Stage::get().files().addSearchPath("misc");
    text = generateScene();
    path = host->writableFolder() + "bench.csb";
    // The temporary stream closes at the end of this statement, so the whole text is written out
    // before any load opens the file.
    std::ofstream(path) << text;
  }
  std::unique_ptr<HeadlessHost> host;
  std::string text;
  std::string path;
};

// Built on first use and shared by the benchmarks, which call it ahead of their timed loops to
// keep generation out of the figures.
World& world() {
  static World instance;
  return instance;
}

void loadOnce(const std::string& path) {
  Node* root = SceneFile::loadNode(path);
  Timeline* timeline = SceneFile::loadTimeline(path);
  benchmark::DoNotOptimize(root);
  benchmark::DoNotOptimize(timeline);
  // A failed load would look like a very fast one, so it ends the program.
  if (root == nullptr || timeline == nullptr) std::abort();
  // Draining inside the timed work releases what the pool holds after each load, so objects do not
  // pile up over the iterations; the cost is part of the figure.
  AutoreleasePool::current().drain();
}

void BM_LoadCold(benchmark::State& state) {
  World& w = world();
  const bool picturesCold = state.range(0) != 0;
  for (auto _ : state) {
    // Cleared before the pair of loads, not between them, so the timeline load may use whatever
    // the node load left in the cache.
    SceneFile::clearCache();
    if (picturesCold) Stage::get().textures().removeAllTextures();
    loadOnce(w.path);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(w.text.size()));
}
BENCHMARK(BM_LoadCold)
    ->ArgName("picturesCold")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

void BM_LoadCached(benchmark::State& state) {
  World& w = world();
  // An untimed load fills the cache, so the first timed iteration is already a cached one, even
  // when this benchmark runs alone.
  loadOnce(w.path);
  for (auto _ : state) loadOnce(w.path);
}
BENCHMARK(BM_LoadCached)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

void BM_JanssonAlone(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    json_error_t error;
    // Parses from memory, so no file reading is counted. Rejecting duplicates adds a key check to
    // the parse.
    json_t* document = json_loadb(w.text.data(), w.text.size(), JSON_REJECT_DUPLICATES, &error);
    benchmark::DoNotOptimize(document);
    if (document == nullptr) std::abort();
    // Freeing the tree is timed too, and keeps memory from growing with the iterations.
    json_decref(document);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(w.text.size()));
}
BENCHMARK(BM_JanssonAlone)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
