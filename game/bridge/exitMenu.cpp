/*
 * Keeps a scene's back-key dialog in step with the banner, the screen's squeeze, scene input and
 * the caller's menu. Set-up builds the plain panel at once when no exit picture is stored;
 * otherwise it waits for the server's answer to choose between the plain and the promotion panel.
 * Until a panel is built, touches are ignored and the back key is not listened to. After that the
 * key toggles the dialog, and the panel's buttons close it or end the game.
 */
#include "bridge/exitMenu.h"

#include <new>

#include "base/BridgeMessages.h"
#include "base/NDKHelper.h"
#include "base/StoredSettings.h"
#include "bridge/ExitList.h"
#include "bridge/Promotion.h"
#include "bridge/PromotionServer.h"
#include "gv/base/WeakRef.h"
#include "gv/event/Touch.h"
#include "gv/menu/Menu.h"
#include "gv/network/HttpResponse.h"
#include "gv/node/Layer.h"
#include "gv/service/KeyValueStore.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"

namespace {

constexpr const char* kLogTag = "exitMenu";
// The 0.5 s reopening of scene input after a close, which a new opening cancels.
constexpr int kReopenActionTag = 0x6578;

gv::KeyValueStore& store() { return gv::Stage::get().store(); }

}  // namespace

exitMenu* exitMenu::createExitMenu(gv::Menu* menu, gv::Layer* layer) {
  exitMenu* dialog = new (std::nothrow) exitMenu();
  if (dialog == nullptr) return nullptr;
  if (!dialog->setUpDialog(menu, layer)) {
    dialog->release();
    return nullptr;
  }
  dialog->autorelease();
  return dialog;
}

bool exitMenu::setUpDialog(gv::Menu* callerMenu, gv::Layer* layer) {
  if (!loadAd::setUp()) return false;
  menu = callerMenu;
  hostLayer = layer;
  // Both flags decide in squeezeHost whether the screen is squeezed at all. `wasOnMain` keeps this
  // value for the dialog's life, while `wasOnLoading` is read again at each close.
  wasOnMain = store().getBool(stored::isOnMain.key, false);
  wasOnLoading = store().getBool(stored::isOnLoading.key, false);
  exitImageReady =
      Promotion::isPictureReady(stored::downloadExitImageComplete, stored::exitImagePath, kLogTag);

  listenToTouches(this, &exitMenu::onTouchBegan);
  Promotion::instance()->callForLinks();
  // The dialog starts closed, so the screen gets its closed layout here, before a panel exists.
  squeezeHost();

  // Touches are already listened to at this point; the flag keeps onTouchBegan from hit-testing a
  // panel that is not built yet.
  dialogReady = false;
  if (!exitImageReady) {
    loadDefault();
    return true;
  }
  PromotionServer::get(PromotionServer::exitListUrl(), ExitList::kMaxBytes,
                       gv::weakCallback(this, &exitMenu::onHttpRequestCompleted));
  return true;
}

void exitMenu::loadDefault() {
  dialogReady = true;
  dialogOpen = false;
  panel.listenToBackKey(this, &exitMenu::onKeyReleased);
  panel.buildDefault(this);
}

void exitMenu::onHttpRequestCompleted(gv::HttpClient* /*client*/, gv::HttpResponse* response) {
  // The status decides here, not the body: a null response counts as status 0 and ends in the
  // default dialog like any answer other than 200.
  if (response == nullptr || response->getResponseCode() != 200 || !exitImageReady) {
    gv::log(kLogTag, "no exit list (status %ld); the default dialog",
            response != nullptr ? response->getResponseCode() : 0L);
    loadDefault();
    return;
  }
  if (!panel.buildPromotion(this)) {
    loadDefault();
    return;
  }
  dialogReady = true;
  dialogOpen = false;
  panel.listenToBackKey(this, &exitMenu::onKeyReleased);
}

void exitMenu::onKeyReleased(gv::KeyCode key) {
  if (!gv::isBackKey(key)) return;
  if (dialogOpen) {
    close();
  } else {
    open();
  }
}

void exitMenu::open() {
  panel.chooseRow();
  dialogOpen = true;
  SendMessageWithParams(BridgeMessages::kHideAd, nullptr);
  stretchBack(hostLayer);
  // A close just before would otherwise reopen scene input under the open dialog.
  stopActionByTag(kReopenActionTag);
  disableSceneTouch();
  panel.play("exitIn");
  if (menu != nullptr) menu->setEnabled(false);
}

void exitMenu::close(std::function<void()> first) {
  // Cleared at once, not after the half second, so a back key pressed while the dialog slides out
  // opens it again.
  dialogOpen = false;
  wasOnLoading = store().getBool(stored::isOnLoading.key, false);
  squeezeHost();
  gv::Action* reopen = runChain({
      {0,
       [first = std::move(first)] {
         if (first) first();
       }},
      {kReopenSeconds, [] { enableSceneTouch(); }},
  });
  // The tag lets open() find this chain and stop it within its 0.5 s.
  if (reopen != nullptr) reopen->setTag(kReopenActionTag);
  panel.play("exitOut");
  if (menu != nullptr) menu->setEnabled(true);
}

void exitMenu::reopenSceneInputUnder(const exitMenu* dialog) {
  if (dialog == nullptr || !dialog->isDialogOpen()) enableSceneTouch();
}

// Squeezes first and then undoes it where no banner belongs: with both flags false the banner ends
// up shown and the screen scaled, with either one true it ends up hidden and stretched.
void exitMenu::squeezeHost() {
  SendMessageWithParams(BridgeMessages::kShowAd, nullptr);
  setSceneScale(hostLayer);
  if (wasOnMain || wasOnLoading) {
    SendMessageWithParams(BridgeMessages::kHideAd, nullptr);
    stretchBack(hostLayer);
  }
}

bool exitMenu::onTouchBegan(gv::Touch* touch) {
  if (!dialogReady) return false;
  // Each button on its own, whether the dialog is open or not: the scene files keep them
  // out of reach while it is closed.
  const ExitPanel::Hits hit = panel.hitsAt(touch->getLocation());
  if (hit.no) close();
  if (hit.rateUs) {
    close();
    ExitPanel::openThisGamesStorePage();
  }
  for (int i = 0; i < 2; ++i) {
    // `i` is captured by value because the store page opens from the closing chain, after this
    // loop has moved on.
    if (hit.tiles[size_t(i)]) close([this, i] { panel.openTileStorePage(i); });
  }
  if (hit.yes) gv::Stage::get().end(0);
  return false;
}
