// The game on a headless host, launched the way the player starts it: the application
// delegate with a start screen (the start values are written first), driven by touches at
// nodes' places on the virtual clock. Shared by every game test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/GameEntry.h"
#include "base/loadAd.h"
#include "gv/event/EventDispatcher.h"
#include "gv/event/EventListener.h"
#include "gv/host/HeadlessHost.h"
#include "gv/node/Node.h"
#include "gv/node/Scene.h"
#include "gv/service/Application.h"
#include "gv/service/KeyValueStore.h"
#include "gv/stage/Stage.h"
#include "scenes/LevelUp.h"

namespace gv::test {

// A bare screen of the base chain that counts the touches reaching it: the toolkit's
// operations run on it, and overlays are laid over it.
class ProbeScreen : public loadAd {
 public:
  static ProbeScreen* create() { return createAutoreleased<ProbeScreen>(); }
  bool setUp() override {
    if (!loadAd::setUp()) return false;
    auto* listener = TouchListener::create();
    listener->onBegan = [this](Touch*) {
      ++touchesHeard;
      return true;
    };
    Stage::get().events().addListener(listener, this);
    return true;
  }
  int touchesHeard = 0;
};

class GameFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    application.reset();
    host.reset();
  }
  virtual HostOptions options() {
    HostOptions o;
    o.seed = 7;
    return o;
  }

  // Launches with `screen` as the first scene (empty: from the policy screen); it enters
  // at once, without a fade, and its after-fade step runs at t = 0.
  void launch(const std::string& screen = "") {
    host = std::make_unique<HeadlessHost>(options());
    application = createGameApplication(screen);
    ASSERT_TRUE(host->launch(*application));
  }

  // Launches as a device does but shows a probe screen first, with the game's view, search
  // paths and start values in place.
  ProbeScreen* launchProbe() {
    host = std::make_unique<HeadlessHost>(options());
    application = createGameApplication("Policy");
    EXPECT_TRUE(host->launch(*application));
    ProbeScreen* probe = ProbeScreen::create();
    Scene* scene = Scene::create();
    scene->addChild(probe);
    host->runScene(scene);  // replaces the launch's first scene on the next frame
    host->step();
    return probe;
  }

  // The running screen (the scene's first child) as T, or null.
  template <class T>
  T* screen() const {
    Scene* scene = Stage::get().getRunningScene();
    if (scene == nullptr || scene->getChildrenCount() == 0) return nullptr;
    return dynamic_cast<T*>(scene->getChildren().front());
  }
  std::string sceneName() const {
    Scene* scene = Stage::get().getRunningScene();
    return scene != nullptr ? scene->describe() : "";
  }
  KeyValueStore& store() const { return Stage::get().store(); }
  double now() const { return host->time(); }

  // The middle of a node's box in design (world) units.
  static Vec2 centreOf(const Node* node) {
    const Rect box = node->getBoundingBox();
    const Vec2 middle{box.midX(), box.midY()};
    return node->getParent() != nullptr ? node->getParent()->convertToWorldSpace(middle) : middle;
  }
  // The level panel a scene has added, or null while there is none.
  static LevelUp* levelPanelOf(const Node* scene) {
    for (Node* child : scene->getChildren()) {
      if (auto* panel = dynamic_cast<LevelUp*>(child)) return panel;
    }
    return nullptr;
  }
  // Input reaches the game at the start of the next frame: these post it and play that
  // frame, whose time (now()) is then the moment the game saw it.
  void tap(Vec2 point) {
    host->tap(point);
    host->step();
  }
  void tapNode(const Node* node) { tap(centreOf(node)); }
  void touchDown(Vec2 point) {
    host->touchDown(point);
    host->step();
  }
  void touchMove(Vec2 point) {
    host->touchMove(point);
    host->step();
  }
  void touchUp(Vec2 point) {
    host->touchUp(point);
    host->step();
  }
  void back() {
    host->back();
    host->step();
  }

  // Advances until the running scene is named `name` (at most `seconds`); true when it is.
  bool advanceUntilScene(const std::string& name, double seconds = 5) {
    for (double t = 0; t < seconds; t += 1.0 / 30) {
      if (sceneName() == name && !Stage::get().isInTransition()) return true;
      host->step();
    }
    return sceneName() == name && !Stage::get().isInTransition();
  }

  std::unique_ptr<HeadlessHost> host;
  std::unique_ptr<Application> application;
};

}  // namespace gv::test
