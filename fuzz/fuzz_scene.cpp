// Feeds arbitrary bytes to the scene-file loader as a tree and as a timeline, then runs the
// timeline on the tree through every animation, so a hostile file can neither crash the
// loader nor leave a timeline pointing at freed nodes. A refused file logs exactly one line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gv/base/AutoreleasePool.h"
#include "gv/base/RefPtr.h"
#include "gv/node/Node.h"
#include "gv/scene/SceneFile.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"
#include "gv/timeline/Timeline.h"

namespace {
int logLines = 0;
constexpr int kMaxFramesPerAnimation = 200;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    gv::setLogEcho(false);
    gv::setLogSink([](const std::string&, const std::string&) { ++logLines; });
    gv::Stage::get();
    return true;
  }();
  (void)ready;
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    logLines = 0;
    gv::RefPtr<gv::Node> root = gv::SceneFile::loadNodeFromText(text, "fuzz.csb");
    if (root == nullptr && logLines != 1) __builtin_trap();
    const int treeLines = logLines;
    gv::RefPtr<gv::Timeline> timeline = gv::SceneFile::loadTimelineFromText(text, "fuzz.csb");
    if (timeline == nullptr && logLines != treeLines + 1) __builtin_trap();
    if (root != nullptr && timeline != nullptr) {
      timeline->runOn(root);
      for (const gv::AnimationInfo& animation : timeline->getAnimations()) {
        timeline->play(animation.name, animation.startIndex % 2 == 0);
        for (int frame = 0; frame < kMaxFramesPerAnimation && timeline->isPlaying(); ++frame) {
          timeline->step(1.0 / 30);
          if (timeline->getCurrentFrame() < timeline->getStartFrame() ||
              timeline->getCurrentFrame() > timeline->getEndFrame()) {
            __builtin_trap();
          }
        }
      }
      timeline->gotoFrameAndPause(timeline->getDuration());
      // The timeline outlives the tree: later calls must be harmless no-ops.
      root->cleanup();
      root = nullptr;
      gv::AutoreleasePool::current().drain();
      if (timeline->getTarget() != nullptr) __builtin_trap();
      timeline->play("x", true);
      timeline->gotoFrameAndPause(0);
    }
  }
  gv::AutoreleasePool::current().drain();
  return 0;
}
