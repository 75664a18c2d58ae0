// The dialog behind the device's back key: "leave the game?" with yes and no, or, once the
// feed has downloaded the exit picture, the promotion variant with a rate-us button and two
// tiles for other apps. Every mini-game scene and the level map add one (z-order 25). It
// keeps the banner hidden and the screen unsqueezed while it is open.
#pragma once

#include <functional>

#include "base/loadAd.h"
#include "bridge/ExitPanel.h"
#include "gv/event/KeyCode.h"

namespace gv {
class HttpClient;
class HttpResponse;
class Layer;
class Menu;
class Node;
class Sprite;
class Touch;
}  // namespace gv

class exitMenu : public loadAd {
 public:
  static constexpr int kZOrder = 25;
  static constexpr double kReopenSeconds = 0.5;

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
  // For a completion that ends a wait of its screen (a picture taken): scene input opens
  // again unless `dialog` (may be null) is open, since its close reopens it.
  static void reopenSceneInputUnder(const exitMenu* dialog);
  bool isDialogReady() const { return dialogReady; }
  bool hasTiles() const { return panel.hasTiles(); }
  int getAdRow() const { return panel.getAdRow(); }
  void setAdRow(int row) { panel.setAdRow(row); }
  gv::Node* getTextNode() const { return panel.getTextNode(); }
  gv::Node* getYesButton() const { return panel.getYesButton(); }
  gv::Node* getNoButton() const { return panel.getNoButton(); }
  gv::Node* getRateUsButton() const { return panel.getRateUsButton(); }
  gv::Sprite* getTile(int i) const { return panel.getTile(i); }

 private:
  exitMenu() = default;
  bool setUpDialog(gv::Menu* menu, gv::Layer* layer);
  void open();
  // `first` runs as the first call of the reopening sequence (a tile's store page).
  void close(std::function<void()> first = nullptr);
  void squeezeHost();

  gv::Menu* menu = nullptr;        // not owned
  gv::Layer* hostLayer = nullptr;  // not owned: the dialog is its child
  ExitPanel panel{"exitMenu"};
  bool dialogOpen = false;
  bool dialogReady = false;
  bool wasOnMain = false;
  bool wasOnLoading = false;
  bool exitImageReady = false;
};
