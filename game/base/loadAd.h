// The last link of the base chain, from which every screen derives directly: the toolkit
// first, the screen's own sound object second, and the ad loading overlay. A mini-game
// scene opens under the overlay: a loading picture with a filling bar, a full-screen ad
// requested at once and shown a moment later, then the banner back and the squeeze.
#pragma once

#include "base/Animations.h"
#include "base/Music.h"
#include "gv/base/Geometry.h"
#include "gv/base/RefPtr.h"
#include "gv/event/EventListener.h"

namespace gv {
class Menu;
class Node;
class ParticleSystem;
class ProgressBar;
class Scene;
class Touch;
}  // namespace gv

class loadAd : public Animations, public Music {
 public:
  static constexpr int kOverlayZOrder = 9;

  loadAd() = default;
  ~loadAd() override = default;

  // Covers `layer` with the overlay and runs it; `menu` (may be null) is disabled meanwhile.
  void loadInterAd(gv::Node* layer, gv::Menu* menu);
  void showImage();
  void returnFromAD(gv::Node* sender, void* data);
  // The full-screen ad was closed: the overlay ends now, if it has not ended already.
  void onCloseReturn(gv::Node* sender, void* data);

  bool isOverlayUp() const { return overlayUp; }
  gv::Node* getOverlayRoot() const { return adRoot.get(); }
  gv::ProgressBar* getOverlayBar() const { return adBar; }
  gv::Node* getOverlayTitle() const { return adTitle; }
  gv::Node* getOverlayBackground() const { return adBackground; }

 protected:
  // The one way a screen leaves: every listener of every screen goes (no input reaches
  // anything until the next screen registers its own), the selection sound plays, and the
  // next screen is built and faded to. `stopEverything` first closes scene input and
  // silences this screen's actions and sounds, so nothing of it plays on in the next one.
  void leaveFor(gv::Scene* (*createNext)(), bool stopEverything = true);

  // The screen's one-by-one touch listener, swallowing what it claims, with its handlers
  // (moved, ended and cancelled may be left out).
  template <class S>
  gv::TouchListener* listenToTouches(S* self, bool (S::*began)(gv::Touch*),
                                     void (S::*moved)(gv::Touch*) = nullptr,
                                     void (S::*ended)(gv::Touch*) = nullptr,
                                     void (S::*cancelled)(gv::Touch*) = nullptr) {
    gv::TouchListener* listener = gv::TouchListener::create();
    listener->swallowTouches = true;
    listener->onBegan = [self, began](gv::Touch* touch) { return (self->*began)(touch); };
    if (moved) listener->onMoved = [self, moved](gv::Touch* touch) { (self->*moved)(touch); };
    if (ended) listener->onEnded = [self, ended](gv::Touch* touch) { (self->*ended)(touch); };
    if (cancelled) {
      listener->onCancelled = [self, cancelled](gv::Touch* touch) { (self->*cancelled)(touch); };
    }
    addTouchListener(listener);
    return listener;
  }

  // Not owned: the scene layer the overlay covers and the menu it disables.
  gv::Node* adLayer = nullptr;
  gv::Menu* adMenu = nullptr;
  // The overlay's nodes, below adRoot while it shows.
  gv::RefPtr<gv::Node> adRoot;
  gv::Node* adStrip = nullptr;
  gv::Node* adTextBox = nullptr;
  gv::Node* adPublisher = nullptr;
  gv::Node* adTitle = nullptr;
  gv::Vec2 barPosition;
  gv::Vec2 textBoxPosition;
  gv::Vec2 publisherPosition;
  gv::Vec2 titlePosition;
  gv::ParticleSystem* adParticle = nullptr;
  gv::ProgressBar* adBar = nullptr;

 private:
  void addTouchListener(gv::TouchListener* listener);
  void runVariant(int useCase, int loadSeconds, int showSeconds);
  void showInterstitial();
  // "Banner back" and "rescale" of the timelines, once for the overlay's whole life.
  void restoreBanner(const char* logLine);
  // Takes the overlay away; the one end of it, whichever path comes first.
  void removeOverlay();

  gv::Node* adBackground = nullptr;
  bool overlayUp = false;
  bool bannerRestored = false;
};
