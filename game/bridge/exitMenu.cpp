#include "bridge/exitMenu.h"

#include <cstdlib>
#include <new>
#include <optional>

#include "app/StoredSettings.h"
#include "base/NodeLookup.h"
#include "bridge/ExitList.h"
#include "bridge/NDKHelper.h"
#include "bridge/Promotion.h"
#include "bridge/PromotionServer.h"
#include "bridge/StoreLink.h"
#include "gv/base/WeakRef.h"
#include "gv/event/EventDispatcher.h"
#include "gv/event/Touch.h"
#include "gv/menu/Menu.h"
#include "gv/network/HttpClient.h"
#include "gv/network/HttpRequest.h"
#include "gv/network/HttpResponse.h"
#include "gv/node/Layer.h"
#include "gv/node/Sprite.h"
#include "gv/scene/SceneFile.h"
#include "gv/service/KeyValueStore.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"
#include "gv/timeline/Timeline.h"

namespace {

constexpr const char* kLogTag = "exitMenu";
// The 0.5 s reopening of scene input after a close, which a new opening cancels.
constexpr int kReopenActionTag = 0x6578;

gv::KeyValueStore& store() { return gv::Stage::get().store(); }

bool hits(const gv::Node* button, gv::Vec2 point) {
  return button != nullptr && button->getBoundingBox().containsPoint(point);
}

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

exitMenu::~exitMenu() {
  // The key listener has a fixed priority, not this node: it would outlive the dialog.
  if (keyListener && gv::Stage::exists()) gv::Stage::get().events().removeListener(keyListener);
}

bool exitMenu::setUpDialog(gv::Menu* callerMenu, gv::Layer* layer) {
  if (!loadAd::setUp()) return false;
  menu = callerMenu;
  hostLayer = layer;
  wasOnMain = store().getBool(stored::isOnMain.key, false);
  wasOnLoading = store().getBool(stored::isOnLoading.key, false);
  exitImageReady = store().getBool(stored::downloadExitImageComplete.key, false);

  listenToTouches(this, &exitMenu::onTouchBegan);
  Promotion::instance()->callForLinks();
  squeezeHost();

  dialogReady = false;
  adRow = 0;
  if (!exitImageReady) {
    loadDefault();
    return true;
  }
  gv::HttpClient* client = gv::HttpClient::getInstance();
  // Before the send: a request takes its time-outs when it starts.
  client->setTimeoutForConnect(Promotion::kConnectTimeoutSeconds);
  client->setTimeoutForTotal(PromotionServer::totalTimeoutSeconds());
  gv::HttpRequest* request = gv::HttpRequest::create();
  request->setUrl(PromotionServer::exitListUrl());
  request->setTag(Promotion::kTag);
  request->setBodyLimit(ExitList::kMaxBytes);
  request->setResponseCallback(gv::weakCallback(this, &exitMenu::onHttpRequestCompleted));
  client->send(request);
  client->setTimeoutForConnect(Promotion::kConnectTimeoutSeconds);
  return true;
}

bool exitMenu::loadDialogFile(const char* file) {
  gv::Node* root = gv::SceneFile::loadNode(file);
  if (root == nullptr) return false;  // the loader has said why
  root->setPosition(320, 480);
  root->setAnchorPoint({0.5f, 0.5f});
  root->setGlobalZOrder(kGlobalZOrder);
  addChild(root, 0);
  dialogRoot = root;
  dialogTimeline = loadTimeline(file);
  dialogTimeline->runOn(root);
  dialogTimeline->gotoFrameAndPause(0);
  textNode = findChild(root, "text", file);
  noButton = findChild(textNode, "no", file);
  yesButton = findChild(textNode, "yes", file);
  return true;
}

void exitMenu::listenToBackKey() {
  if (keyListener) return;
  keyListener = gv::KeyListener::create();
  keyListener->onReleased = [weak = gv::WeakRef<exitMenu>(this)](gv::KeyCode key) {
    if (gv::RefPtr<exitMenu> self = weak.lock()) self->onKeyReleased(key);
  };
  gv::Stage::get().events().addListener(keyListener, kKeyPriority);
}

void exitMenu::loadDefault() {
  dialogReady = true;
  dialogOpen = false;
  listenToBackKey();
  loadDialogFile(kDefaultFile);
}

void exitMenu::onHttpRequestCompleted(gv::HttpClient* /*client*/, gv::HttpResponse* response) {
  if (response == nullptr || response->getResponseCode() != 200 || !exitImageReady) {
    gv::log(kLogTag, "no exit list (status %ld); the default dialog",
            response != nullptr ? response->getResponseCode() : 0L);
    loadDefault();
    return;
  }
  if (!loadDialogFile(kPromotionFile)) {
    loadDefault();
    return;
  }
  dialogReady = true;
  rateUsButton = findChild(textNode, "rateus", kPromotionFile);
  for (int i = 0; i < 2; ++i) {
    tiles[i] =
        dynamic_cast<gv::Sprite*>(findChild(textNode, numbered("exitAd_", i), kPromotionFile));
  }

  std::string problem;
  const std::optional<ExitList> list =
      ExitList::parse(store().getString(stored::rulesExitMetaResponce.key, "NULL"), &problem);
  if (!list) gv::log(kLogTag, "the stored exit list gives no names: %s", problem.c_str());
  if (list) {
    for (size_t i = 0; i < list->fields.size() && i < exitFields.size(); ++i)
      exitFields[i] = list->fields[i];
    packageNames = list->packageNames;
    imageAddress = list->imageAddress;
  }
  for (size_t i = 0; i < packageNames.size(); ++i) {
    packageNameValid[i] = StoreLink::isPackageName(packageNames[i]);
    if (list && !packageNameValid[i]) {
      gv::log(kLogTag, "package name %zu \"%s\" is not a package name; its tile opens nothing",
              i + 1, packageNames[i].c_str());
    }
  }

  dialogOpen = false;
  listenToBackKey();

  const std::string imagePath = store().getString(stored::exitImagePath.key, "NULL");
  if (imagePath == "NULL") {
    // Only the default dialog shows; its buttons alone may act, or taps where the hidden
    // tiles would be, in the other file's space, would open store pages.
    promotionRoot = dialogRoot;
    rateUsButton = nullptr;
    tiles = {};
    loadDialogFile(kDefaultFile);
    return;
  }
  for (gv::Sprite* tile : tiles) {
    if (tile != nullptr) tile->setTexture(imagePath);
  }
  setAdRow(int(lrand48() % 2));
}

void exitMenu::setAdRow(int row) {
  adRow = row == 0 ? 0 : 1;
  const float top = float(kTileSide * adRow);
  if (tiles[0] != nullptr) tiles[0]->setTextureRect({0, top, kTileSide, kTileSide});
  if (tiles[1] != nullptr) tiles[1]->setTextureRect({kTileSide, top, kTileSide, kTileSide});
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
  if (hasTiles()) setAdRow(int(lrand48() % 2));
  dialogOpen = true;
  SendMessageWithParams("hideAd", nullptr);
  stretchBack(hostLayer);
  // A close just before would otherwise reopen scene input under the open dialog.
  stopActionByTag(kReopenActionTag);
  disableSceneTouch();
  if (dialogTimeline) dialogTimeline->play("exitIn", false);
  if (menu != nullptr) menu->setEnabled(false);
}

void exitMenu::close(std::function<void()> first) {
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
  if (reopen != nullptr) reopen->setTag(kReopenActionTag);
  if (dialogTimeline) dialogTimeline->play("exitOut", false);
  if (menu != nullptr) menu->setEnabled(true);
}

void exitMenu::squeezeHost() {
  SendMessageWithParams("showAd", nullptr);
  setSceneScale(hostLayer);
  if (wasOnMain || wasOnLoading) {
    SendMessageWithParams("hideAd", nullptr);
    stretchBack(hostLayer);
  }
}

void exitMenu::openStorePage(int tile) {
  const size_t index = size_t(tile) + 2 * size_t(adRow);
  if (!packageNameValid[index]) return;  // said once, when the list was read
  if (std::optional<std::string> address = StoreLink::detailsAddress(packageNames[index]))
    gv::Stage::get().openUrl(*address);
}

bool exitMenu::onTouchBegan(gv::Touch* touch) {
  if (!dialogReady || textNode == nullptr) return false;
  const gv::Vec2 point = textNode->convertToNodeSpace(touch->getLocation());
  // Each button on its own, whether the dialog is open or not: the scene files keep them
  // out of reach while it is closed.
  if (hits(noButton, point)) close();
  if (hits(rateUsButton, point)) {
    close();
    if (std::optional<std::string> address = StoreLink::detailsAddress(StoreLink::kThisGame))
      gv::Stage::get().openUrl(*address);
  }
  for (int i = 0; i < 2; ++i) {
    if (hits(tiles[i], point)) close([this, i] { openStorePage(i); });
  }
  if (hits(yesButton, point)) gv::Stage::get().end(0);
  return false;
}
