// Scene 10 of the story, the last: in the hotel the bride and the groom pose for the camera
// on its stand (tap it), then the room turns into a shop where the player drags ten items
// into the cart, each pointed out by the hint arrow, while a small groom and later a small
// bride stand by. The story page "book9.csb" stays on screen at the end: no level panel and
// no next button. The capture button takes a framed picture that the photo scene shows.
#pragma once

#include "gv/base/Geometry.h"
#include "gv/base/RefPtr.h"
#include "scenes/GameSceneFrame.h"

namespace gv {
class Node;
class ParticleSystem;
class Timeline;
}  // namespace gv

class GamePlaySceneHotel : public Screen<GamePlaySceneHotel, GameSceneFrame> {
 public:
  static constexpr int kSceneNumber = 10;
  static constexpr int kItemCount = 10;
  static constexpr int kSparkleCount = 10;
  // Both in design points: the camera's against the touch in layer space, the cart's
  // against the held item's box in the shop's space, where the item lands too.
  static constexpr gv::Rect kCameraArea{204, 242, 270, 140};
  static constexpr gv::Rect kCartArea{178, 237, 170, 140};
  static constexpr gv::Vec2 kCartLanding{267, 385};
  static constexpr int kSwapAfterItems = 4;

  enum class Step { Camera, Shopping };
  // Characters in the frame's order: the couple, then the small pair inside the shop.
  enum Rig { Groom, Bride, ShopBoy, ShopGirl };
  // The panels "ani0".."ani4", in the order of their files in the scene's profile row.
  enum Panel { Popup0, Camera, Popup1, Shopping, ShoppingArrow };

  // Where an item let go outside the cart slides back to, in the shop's space.
  static const gv::Vec2 kItemRest[kItemCount];
  // The small pair's fixed homes (in the shop's space) and sizes.
  struct ShopRig {
    int rig;
    gv::Vec2 home;
    float scale;
  };
  static const ShopRig kShopRigs[2];

  GamePlaySceneHotel();
  ~GamePlaySceneHotel() override;

  void onEnter() override;

  gv::Node* getItem(int i) const { return getTool(i); }
  gv::Node* getCart(int i) const { return carts[i]; }
  gv::ParticleSystem* getShopSparkle(int i) const { return sparkles[i]; }
  gv::Node* getCameraProp() const { return cameraProp; }

 protected:
  void findSceneNodes() override;
  gv::Vec2 offstagePosition(int k, gv::Vec2 home) const override;
  void playIntro() override;
  bool onTaskTouch(gv::Vec2 p) override;
  void onToolMoved(int tool, gv::Vec2 p) override;
  bool dropTarget(int tool, gv::Vec2& where) const override;
  void onToolDropped(int tool) override;

 private:
  void takePictures();
  void openShop();
  void pickUpItem();
  void putInCart();
  void nextItem();
  void swapShopRigs();
  // The bride's camera: "full/lower/upper", the children tagged 313, 314 and 315, "cam".
  gv::Node* findCameraProp(gv::Node* bride) const;

  gv::Node* carts[2] = {};
  gv::ParticleSystem* sparkles[kSparkleCount] = {};
  gv::Node* shopBackground = nullptr;
  gv::Node* cameraProp = nullptr;
};
