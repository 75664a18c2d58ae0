// The exit dialog's parts as its two scene files give them: the root and its timeline held
// at frame 0, the "text" node with "yes" and "no", and in the promotion variant "rateus"
// and two tiles cut from the downloaded exit picture, with the store pages of the stored
// exit list's apps. The exit dialog and the main-menu overlay each build one and differ
// only in when they open and close it.
#pragma once

#include <array>
#include <string>

#include "base/NodeLookup.h"
#include "gv/base/Geometry.h"
#include "gv/base/RefPtr.h"
#include "gv/base/WeakRef.h"
#include "gv/event/EventListener.h"
#include "gv/event/KeyCode.h"
#include "gv/node/Node.h"
#include "gv/timeline/Timeline.h"

namespace gv {
class Sprite;
}

class ExitPanel {
 public:
  static constexpr const char* kDefaultFile = "exitMenu.csb";
  static constexpr const char* kPromotionFile = "exitMenuPort.csb";
  static constexpr float kGlobalZOrder = 20;
  static constexpr int kKeyPriority = 3;
  static constexpr int kTileSide = 200;

  // The buttons a touch lies on; the dialog tests each on its own, so all may be true.
  struct Hits {
    bool no = false;
    bool rateUs = false;
    std::array<bool, 2> tiles{};
    bool yes = false;
  };

  // `ownerTag` names the owner in the log lines about the stored exit list.
  explicit ExitPanel(const char* ownerTag) : logTag(ownerTag) {}
  ~ExitPanel();
  ExitPanel(const ExitPanel&) = delete;
  ExitPanel& operator=(const ExitPanel&) = delete;

  // "exitMenu.csb" under `owner`; false when the file gave no tree (the loader said why).
  bool buildDefault(gv::Node* owner);
  // "exitMenuPort.csb" under `owner`, named by the stored exit list and showing the stored
  // exit picture, or the default dialog over it while the picture's path is "NULL"; false
  // when the promotion file gave no tree, so the owner builds the default dialog.
  bool buildPromotion(gv::Node* owner);

  // The back key, heard by `owner` for as long as both live; once only.
  template <class T>
  void listenToBackKey(T* owner, void (T::*onReleased)(gv::KeyCode)) {
    if (keyListener) return;
    keyListener = gv::KeyListener::create();
    keyListener->onReleased = gv::weakCallback(owner, onReleased);
    addKeyListener();
  }
  bool hearsBackKey() const { return bool(keyListener); }

  bool isBuilt() const { return textNode != nullptr; }
  bool hasTiles() const { return tiles[0] != nullptr; }
  // A random row when the tiles exist; each opening shows another pair of apps.
  void chooseRow();
  void setAdRow(int row);
  int getAdRow() const { return adRow; }
  void play(const char* animation);

  Hits hitsAt(gv::Vec2 worldPoint) const;
  // The store page of the app on tile 0 or 1 of the row showing; a stored name that is no
  // package name opens nothing (said once, when the list was read).
  void openTileStorePage(int tile) const;
  static void openThisGamesStorePage();

  gv::Node* getTextNode() const { return textNode; }
  gv::Node* getYesButton() const { return yesButton; }
  gv::Node* getNoButton() const { return noButton; }
  gv::Node* getRateUsButton() const { return rateUsButton; }
  gv::Sprite* getTile(int i) const { return tiles[size_t(i)]; }
  gv::Timeline* getTimeline() const { return timeline.get(); }

 private:
  bool loadFile(gv::Node* owner, const char* file);
  void readStoredExitList();
  void addKeyListener();

  const char* logTag;
  gv::RefPtr<gv::Node> root;
  gv::RefPtr<gv::Node> promotionRoot;  // kept below the default root when that replaced it
  gv::RefPtr<gv::Timeline> timeline;
  gv::Node* textNode = nullptr;
  gv::Node* noButton = nullptr;
  gv::Node* yesButton = nullptr;
  gv::Node* rateUsButton = nullptr;
  std::array<gv::Sprite*, 2> tiles{};
  gv::RefPtr<gv::KeyListener> keyListener;
  int adRow = 0;
  std::array<std::string, 9> exitFields;
  std::array<std::string, 4> packageNames;
  // Checked once when the list is read: only real package names become store addresses.
  std::array<bool, 4> packageNameValid{};
  std::string imageAddress;  // kept, not used
};
