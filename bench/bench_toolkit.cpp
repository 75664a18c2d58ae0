// The eye follower as the screens run it: on every touch move, Animations::iMover for each
// of four eyeballs inside character rigs loaded from the asset pack.
//
// Goal: no heap allocation on this path (it runs on every touch move).
#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "base/Animations.h"
#include "gv/host/HeadlessHost.h"
#include "gv/node/Layer.h"
#include "gv/node/Scene.h"
#include "gv/scene/SceneFile.h"
#include "gv/service/FileUtils.h"
#include "gv/stage/Stage.h"
#include "support/AllocationCounter.h"

namespace {

void BM_EyeFollowerOfFourRigs(benchmark::State& state) {
  gv::HeadlessHost host;
  for (const char* path : {"Armatures", "misc", "scenes", "sounds"})
    host.stage().files().addSearchPath(path);
  gv::Scene* scene = gv::Scene::create();
  gv::Layer* layer = gv::Layer::create();
  scene->addChild(layer);
  host.runScene(scene);
  host.step();
  std::array<gv::Node*, 4> eyes{};
  std::array<gv::Vec2, 4> homes{};
  const char* rigs[] = {"boy.csb", "girl1.csb", "girl2.csb", "girl3.csb"};
  for (int k = 0; k < 4; ++k) {
    gv::Node* rig = gv::SceneFile::loadNode(rigs[k]);
    if (rig == nullptr) {
      state.SkipWithError("a rig is missing from the asset pack");
      return;
    }
    rig->setPosition(100.0f + 140.0f * float(k), 300);
    layer->addChild(rig);
    eyes[size_t(k)] = rig->getChildByPath("full/lower/upper/face/eyes/eyeBalls");
    if (eyes[size_t(k)] == nullptr) {
      state.SkipWithError("a rig has no eyeBalls");
      return;
    }
    homes[size_t(k)] = eyes[size_t(k)]->getPosition();
  }
  gv::bench::AllocationWindow window(state);
  float x = 0;
  for (auto _ : state) {
    x = x > 640 ? 0 : x + 7;
    for (size_t k = 0; k < 4; ++k) Animations::iMover(5, eyes[k], homes[k], {x, 900 - x});
    benchmark::DoNotOptimize(eyes[0]->getPosition());
  }
  window.report();
}
BENCHMARK(BM_EyeFollowerOfFourRigs);

}  // namespace

BENCHMARK_MAIN();
