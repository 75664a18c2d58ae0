// The level-complete panel a finished story scene lays over itself: the level picture, a
// cheer, one or two stars with their bursts, and home, replay and next, which lead on
// through the screen table.
#pragma once

#include <string>
#include <vector>

#include "base/loadAd.h"
#include "gv/base/RefPtr.h"
#include "gv/event/EventListener.h"

namespace gv {
class Layer;
class Menu;
class Node;
class ParticleSystem;
class Timeline;
class Touch;
}  // namespace gv

class LevelUp : public loadAd {
 public:
  static constexpr int kLastLevel = 10;

  // `menu` (may be null) is disabled and hidden; `layer` is the scene underneath, recorded.
  static LevelUp* createLevelUp(gv::Menu* menu, gv::Layer* layer, int level);
  // The cheer and the stars; the buttons react from the following frame on.
  void showLevel();
  // What the panel for `level` shows: for the scene under it to prefetch.
  static std::vector<std::string> panelPictures(int level);

  // Never claims the touch: the scene underneath hears it too.
  bool onTouchBegan(gv::Touch* touch);

  bool isReady() const { return ready; }
  // False when the panel file gave no home button: the scene underneath keeps its own.
  bool hasHomeButton() const { return homeButton != nullptr; }
  int getLevel() const { return level; }
  gv::Node* getPanel() const { return panel; }
  gv::Timeline* getPanelTimeline() const { return panelTimeline; }

 private:
  LevelUp() = default;
  bool setUpPanel(gv::Menu* menu, gv::Layer* layer, int level);

  gv::Node* replayButton = nullptr;
  gv::Node* homeButton = nullptr;
  gv::Node* nextButton = nullptr;
  gv::Node* bg = nullptr;
  int level = 0;
  gv::Layer* sceneLayer = nullptr;  // not owned
  gv::Node* panel = nullptr;
  gv::RefPtr<gv::Timeline> panelTimeline;
  gv::ParticleSystem* starParticles[3] = {nullptr, nullptr, nullptr};
  bool ready = false;
};
