// The main menu's overlay: a promotion picture for another app that slides in, a thumbnail
// that cycles through four promoted apps' icons, the privacy notice (a button and a modal
// with the policy link), and the main menu's own exit dialog behind the back key. The main
// menu creates it when it enters and adds it at z-order 30. It works from what the
// promotion feed stored; it asks the server again only to learn whether it is reachable.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "base/loadAd.h"
#include "bridge/ExitPanel.h"
#include "gv/base/Geometry.h"
#include "gv/base/RefPtr.h"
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

class mainAd : public loadAd {
 public:
  static constexpr const char* kFile = "mainAdPort.csb";
  static constexpr int kZOrder = 30;
  static constexpr float kGlobalZOrder = 20;
  static constexpr int kTileCount = 4;
  static constexpr double kTileSeconds = 0.7;
  // The picture counts as up from this opacity on.
  static constexpr int kPictureUpOpacity = 251;

  // `menu` (may be null) is enabled and disabled with the panels; `layer` is the main menu,
  // whose squeeze the exit dialog undoes. The caller adds the overlay.
  static mainAd* createmainAd(gv::Menu* menu, gv::Layer* layer);

  void loadDefault();
  void onHttpRequestCompleted(gv::HttpClient* client, gv::HttpResponse* response);
  void animateNewApps();
  void loadDefault2();
  void onHttpRequestCompleted2(gv::HttpClient* client, gv::HttpResponse* response);
  // Never claims the touch: the main menu hears it too, and ignores it while scene input
  // is closed.
  bool onTouchBegan(gv::Touch* touch);
  void onKeyReleased(gv::KeyCode key);
  void exitEventHandler(gv::Node* /*sender*/) {}
  void onFadeInDone() override {}

  gv::Node* getRoot() const { return root.get(); }
  gv::Timeline* getTimeline() const { return timeline.get(); }
  gv::Sprite* getPicture() const { return picture; }
  gv::Node* getPictureCross() const { return pictureCross; }
  gv::Sprite* getThumbnail() const { return thumbnail; }
  gv::Node* getThumbnailDecoration() const { return thumbnailDecoration; }
  gv::Node* getPrivacyButton() const { return privacyButton; }
  gv::Node* getModalCross() const { return modalCross; }
  gv::Node* getModalLink() const { return modalLink; }
  gv::Node* getModalOk() const { return modalOk; }
  int getTileIndex() const { return tileIndex; }
  bool isPictureUp() const;
  bool isPolicyOpen() const { return policyOpen; }
  bool isDialogOpen() const { return dialogOpen; }
  bool isDialogBuilt() const { return exitPanel.isBuilt(); }
  const ExitPanel& getExitPanel() const { return exitPanel; }
  ExitPanel& getExitPanel() { return exitPanel; }

 private:
  mainAd() = default;
  bool setUpOverlay(gv::Menu* menu, gv::Layer* layer);
  void askServer(const std::string& url, size_t bodyLimit,
                 void (mainAd::*completion)(gv::HttpClient*, gv::HttpResponse*));
  // The answers of a menu that is being left change nothing.
  bool menuIsShowing() const;
  // The rules fields the overlay keeps; false when the stored text is no rules text.
  bool readStoredRules();
  void showPolicyWithoutPromotion(bool clearThumbnail);
  void showTile(int index);
  void setPrivacyButtonPerSwitches();
  bool isModalUp() const;
  void sendModalDown();
  void closePicture(bool openItsStorePage);
  void closePolicy();
  // The thumbnail, the privacy button and the modal, in that order; false when the touch
  // lies on none of them.
  bool tapPanels(gv::Vec2 p);
  void exitButtons(gv::Vec2 point);
  void openExitDialog();
  void closeExitDialogByTouch(std::function<void()> first = nullptr);
  void closeExitDialogByKey();
  // `first` (may be null) at once; `seconds` later scene input and the menu open again,
  // but never under the open exit dialog.
  void reopenAfter(double seconds, std::function<void()> first = nullptr);
  void reopenSceneInput();
  void reopen();  // scene input and the menu
  void closeInput();
  void enableMenu(bool enabled);
  void openStorePage(const std::string& packageName);

  gv::Menu* menu = nullptr;        // not owned
  gv::Layer* hostLayer = nullptr;  // not owned: the overlay is its child
  gv::RefPtr<gv::Node> root;
  gv::RefPtr<gv::Timeline> timeline;
  gv::Sprite* picture = nullptr;  // "ad"
  gv::Node* pictureCross = nullptr;
  gv::Sprite* thumbnail = nullptr;  // "newImg"
  gv::Node* thumbnailDecoration = nullptr;
  gv::Node* privacyButton = nullptr;
  gv::Node* modalCross = nullptr;
  gv::Node* modalLink = nullptr;
  gv::Node* modalOk = nullptr;
  int tileSize = 120;
  int tileIndex = 0;
  bool adReady = false;
  bool thumbReady = false;
  bool exitImageReady = false;
  bool wasOnMain = false;
  bool wasOnLoading = false;
  bool firstSwitch = false;
  bool secondSwitch = true;
  bool policyOpen = false;
  bool dialogOpen = false;
  bool policyBackUsed = false;
  bool policyBackSpare = true;
  int useCase = 0;
  int load = 0;
  int show = 0;
  std::array<std::string, 9> rulesFields;
  std::array<std::string, kTileCount> promotedList;
  std::string adPackage;
  std::string thumbnailAddress;       // kept, not used
  std::string promotionImageAddress;  // kept, not used
  ExitPanel exitPanel{"mainAd"};
};
