// The last link of the base chain, from which every screen derives directly: the toolkit
// first, the screen's own sound object second, and the state of the ad loading overlay
// (built with the ads; until then it only holds its members).
#pragma once

#include "base/Animations.h"
#include "base/Music.h"
#include "gv/base/Geometry.h"

namespace gv {
class Menu;
class Node;
class ParticleSystem;
}  // namespace gv

class loadAd : public Animations, public Music {
 public:
  loadAd() = default;
  ~loadAd() override = default;

 protected:
  // Not owned: the scene layer the overlay covers and the menu it disables.
  gv::Node* adLayer = nullptr;
  gv::Menu* adMenu = nullptr;
  // The overlay's nodes, children of adLayer while it shows.
  gv::Node* adRoot = nullptr;
  gv::Node* adStrip = nullptr;
  gv::Node* adTextBox = nullptr;
  gv::Node* adPublisher = nullptr;
  gv::Node* adTitle = nullptr;
  gv::Vec2 barPosition;
  gv::Vec2 textBoxPosition;
  gv::Vec2 publisherPosition;
  gv::Vec2 titlePosition;
  gv::ParticleSystem* adParticle = nullptr;
  gv::Node* adBar = nullptr;
};
