// The dialog behind the device's back key: "leave the game?" with yes and no, or, once the
// feed has downloaded the exit picture, the promotion variant with a rate-us button and two
// tiles for other apps. Every mini-game scene and the level map add one (z-order 25). It
// keeps the banner hidden and the screen unsqueezed while it is open.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "base/loadAd.h"
#include "gv/base/RefPtr.h"
#include "gv/event/EventListener.h"
#include "gv/event/KeyCode.h"

namespace gv {
class HttpClient;
class HttpResponse;
class Layer;
class Menu;
class Node;
class Sprite;
class Timeline;
class Touch;
}  // namespace gv

class exitMenu : public loadAd {
 public:
  static constexpr const char* kDefaultFile = "exitMenu.csb";
  static constexpr const char* kPromotionFile = "exitMenuPort.csb";
  static constexpr int kZOrder = 25;
  static constexpr float kGlobalZOrder = 20;
  static constexpr int kKeyPriority = 3;
  static constexpr double kReopenSeconds = 0.5;
  static constexpr int kTileSide = 200;

  // `menu` (may be null) is disabled while the dialog is open; `layer` is the screen whose
  // squeeze the dialog undoes. The caller adds the dialog.
  static exitMenu* createExitMenu(gv::Menu* menu, gv::Layer* layer);

  void loadDefault();
  void onHttpRequestCompleted(gv::HttpClient* client, gv::HttpResponse* response);
  void onKeyReleased(gv::KeyCode key);
  // Never claims the touch: the screen below hears it too.
  bool onTouchBegan(gv::Touch* touch);
  void exitEventHandler(gv::Node* /*sender*/) {}
  void onFadeInDone() override {}

  bool isDialogOpen() const { return dialogOpen; }
  bool isDialogReady() const { return dialogReady; }
  bool hasTiles() const { return tiles[0] != nullptr; }
  int getAdRow() const { return adRow; }
  void setAdRow(int row);
  gv::Node* getTextNode() const { return textNode; }
  gv::Node* getYesButton() const { return yesButton; }
  gv::Node* getNoButton() const { return noButton; }
  gv::Node* getRateUsButton() const { return rateUsButton; }
  gv::Sprite* getTile(int i) const { return tiles[i]; }

  ~exitMenu() override;

 private:
  exitMenu() = default;
  bool setUpDialog(gv::Menu* menu, gv::Layer* layer);
  // Root and timeline of `file`, placed and held at frame 0; false when the file gave none.
  bool loadDialogFile(const char* file);
  void listenToBackKey();
  void open();
  // `first` runs as the first call of the reopening sequence (a tile's store page).
  void close(std::function<void()> first = nullptr);
  void squeezeHost();
  void openStorePage(int tile);

  gv::Menu* menu = nullptr;        // not owned
  gv::Layer* hostLayer = nullptr;  // not owned: the dialog is its child
  gv::RefPtr<gv::Node> dialogRoot;
  gv::RefPtr<gv::Node> promotionRoot;  // kept below the default root when that replaced it
  gv::RefPtr<gv::Timeline> dialogTimeline;
  gv::Node* textNode = nullptr;
  gv::Node* noButton = nullptr;
  gv::Node* yesButton = nullptr;
  gv::Node* rateUsButton = nullptr;
  std::array<gv::Sprite*, 2> tiles{};
  gv::RefPtr<gv::KeyListener> keyListener;
  bool dialogOpen = false;
  bool dialogReady = false;
  bool wasOnMain = false;
  bool wasOnLoading = false;
  bool exitImageReady = false;
  int adRow = 0;
  std::array<std::string, 9> exitFields;
  std::array<std::string, 4> packageNames;
  // Checked once when the list is read: only real package names become store addresses.
  std::array<bool, 4> packageNameValid{};
  std::string imageAddress;
};
