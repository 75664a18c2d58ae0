// A headless host with one running scene and a layer to hang test nodes on.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "gv/host/HeadlessHost.h"
#include "gv/node/Layer.h"
#include "gv/node/Scene.h"
#include "gv/stage/Stage.h"

namespace gv::test {

class SceneFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<HeadlessHost>(options());
    scene = Scene::create();
    layer = Layer::create();
    scene->addChild(layer);
    host->runScene(scene);
    host->step();  // tests begin one whole frame in, as a running game would
  }
  void TearDown() override { host.reset(); }
  virtual HostOptions options() { return {}; }

  uint64_t frame() const { return Stage::get().getFrameCount(); }

  std::unique_ptr<HeadlessHost> host;
  Scene* scene = nullptr;
  Layer* layer = nullptr;
};

}  // namespace gv::test
