/*
 * Sets up the stage and runs one scene holding a DemoLayer. The layer starts endless actions on
 * its tiles and then only reacts to touches: began and moved send the follower after the finger,
 * ended drops a tile that removes itself. Background and foreground stop and restart the stage's
 * loop.
 */
#include "DemoApplication.h"

#include <string>

#include "gv/action/Call.h"
#include "gv/action/EaseCubicInOut.h"
#include "gv/action/FadeTo.h"
#include "gv/action/MoveBy.h"
#include "gv/action/MoveTo.h"
#include "gv/action/RepeatForever.h"
#include "gv/action/RotateBy.h"
#include "gv/action/ScaleTo.h"
#include "gv/action/Sequence.h"
#include "gv/action/Wait.h"
#include "gv/event/EventDispatcher.h"
#include "gv/event/EventListener.h"
#include "gv/event/Touch.h"
#include "gv/node/Layer.h"
#include "gv/node/Scene.h"
#include "gv/node/Sprite.h"
#include "gv/service/AudioEngine.h"
#include "gv/service/FileUtils.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"
#include "gv/stage/View.h"

namespace {

// A field of spinning tiles; a touch makes the follower chase the finger and a tap drops a
// tile that falls and fades. Named ("tile0".."tile7", "follower", "dropped") so scripts can
// aim at them.
class DemoLayer : public gv::Layer {
 public:
  static DemoLayer* create() { return gv::createAutoreleased<DemoLayer>(); }

  bool setUp() override {
    if (!Layer::setUp()) return false;
    const char* pictures[] = {"home.png", "next_btn.png", "capture.png", "save.png"};
    for (int i = 0; i < 8; ++i) {
      gv::Sprite* tile = gv::Sprite::create(pictures[i % 4]);
      tile->setName("tile" + std::to_string(i));
      const int column = i % 4, row = i / 4;
      // Lays out two rows of four. Tile 6 has column 2 and row 1, so it sits at 400, 660, shows
      // capture.png and takes 2.0 + 6 * 0.25 = 3.5 s for a turn.
      tile->setPosition(80.0f + 160.0f * float(column), 300.0f + 360.0f * float(row));
      addChild(tile, i % 3);
      tile->runAction(gv::RepeatForever::create(gv::RotateBy::create(2.0 + i * 0.25, 360)));
      // Runs beside the rotation. The two moves cancel out, so the tile does not drift however
      // often they repeat.
      tile->runAction(gv::RepeatForever::create(gv::Sequence::create(
          {gv::MoveBy::create(0.6, {0, 20}), gv::MoveBy::create(0.6, {0, -20})})));
    }
    follower_ = gv::Sprite::create("soundOn.png");
    follower_->setName("follower");
    follower_->setPosition(320, 480);
    addChild(follower_, 5);

    auto* listener = gv::TouchListener::create();
    listener->swallowTouches = true;
    listener->onBegan = [this](gv::Touch* touch) {
      chase(touch->getLocation());
      return true;
    };
    listener->onMoved = [this](gv::Touch* touch) { chase(touch->getLocation()); };
    listener->onEnded = [this](gv::Touch* touch) { drop(touch->getLocation()); };
    gv::Stage::get().events().addListener(listener, this);
    return true;
  }

 private:
  void chase(gv::Vec2 point) {
    // Ends the chase still running, or two moves would pull the follower towards different points
    // at once.
    follower_->stopAllActions();
    follower_->runAction(gv::EaseCubicInOut::create(gv::MoveTo::create(0.3, point)));
  }

  // Called at the end of a drag as well as of a tap, so several dropped tiles can be falling at
  // the same time under the same name.
  void drop(gv::Vec2 point) {
    gv::Stage::get().audio().playEffect("selection.mp3");
    gv::Sprite* tile = gv::Sprite::create("next_btn.png");
    tile->setName("dropped");
    tile->setPosition(point);
    addChild(tile, 4);
    // The tile lives for 0.2 + 1.0 + 0.3 = 1.5 s. Removal has to be the last step, since the
    // sequence runs on the tile itself.
    tile->runAction(gv::Sequence::create(
        {gv::ScaleTo::create(0.2, 1.4), gv::MoveBy::create(1.0, {0, -300}),
         gv::FadeOut::create(0.3), gv::Call::create([tile] { tile->removeFromParent(); })}));
  }

  gv::Sprite* follower_ = nullptr;
};

}  // namespace

bool DemoApplication::onLaunch() {
  gv::Stage& stage = gv::Stage::get();
  stage.setFrameInterval(1.0 / 30);
  // Without a view there is no design resolution to set, and the demo runs all the same.
  if (stage.getView() != nullptr) {
    stage.getView()->setDesignResolution({640, 960}, gv::ResolutionPolicy::ExactFit);
  }
  // The search paths must be in place before DemoLayer::create, whose setUp asks for its pictures
  // by bare file name.
  for (const char* path : {"Armatures", "misc", "scenes", "sounds"})
    stage.files().addSearchPath(path);
  gv::Scene* scene = gv::Scene::create();
  scene->addChild(DemoLayer::create());
  stage.runWithScene(scene);
  gv::log("demo", "engine demo started");
  return true;
}

void DemoApplication::onBackground() { gv::Stage::get().stopLoop(); }
void DemoApplication::onForeground() { gv::Stage::get().startLoop(); }
