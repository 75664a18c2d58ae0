// A headless scene whose files come from tests/data/scene, with the asset pack's pictures
// and particle files on the search path, and the log read back from the trace.
#pragma once

#include <string>
#include <vector>

#include "SceneFixture.h"
#include "gv/event/EventDispatcher.h"
#include "gv/event/EventListener.h"
#include "gv/scene/SceneFile.h"
#include "gv/service/FileUtils.h"

namespace gv::test {

class SceneFileFixture : public SceneFixture {
 protected:
  HostOptions options() override {
    HostOptions o;
    o.resourceRoot = GV_TEST_DATA_DIR "/scene";
    return o;
  }
  void SetUp() override {
    SceneFixture::SetUp();
    Stage::get().files().addSearchPath(HeadlessHost::defaultResourceRoot() + "/misc");
    SceneFile::clearCache();
    host->trace().clear();
  }
  void TearDown() override {
    SceneFile::clearCache();
    SceneFixture::TearDown();
  }

  // A listener on the layer that claims every touch reaching it: what a widget swallows never
  // gets there. Counts into layerHeard.
  void listenBelowWidgets() {
    auto* below = TouchListener::create();
    below->onBegan = [this](Touch*) {
      ++layerHeard;
      return true;
    };
    Stage::get().events().addListener(below, layer);
  }
  int layerHeard = 0;

  // "tag: line" for every log line since the last clear.
  std::vector<std::string> logLines() const {
    std::vector<std::string> lines;
    for (const TraceEvent& e : host->trace().find("log")) lines.push_back(e.name + ": " + e.value);
    return lines;
  }
};

}  // namespace gv::test
