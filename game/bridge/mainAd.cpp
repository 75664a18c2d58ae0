/*
 * Runs the main menu's overlay from two independent requests: one answer decides on the picture,
 * the thumbnail and the privacy notice, the other on which exit panel is built. The rules are read
 * from the stored text, not from the answer. A touch tries the picture first, then the thumbnail
 * and privacy panels, then the exit buttons. Most panel changes close scene input and leave a
 * timed chain to open it again; `dialogOpen` makes such a chain do nothing while the exit dialog
 * is up.
 */
#include "bridge/mainAd.h"

#include <new>
#include <optional>

#include "base/BridgeMessages.h"
#include "base/NDKHelper.h"
#include "base/NodeLookup.h"
#include "base/StoredSettings.h"
#include "bridge/ExitList.h"
#include "bridge/PrivacyPage.h"
#include "bridge/Promotion.h"
#include "bridge/PromotionRules.h"
#include "bridge/PromotionServer.h"
#include "bridge/StoreLink.h"
#include "gv/action/RepeatForever.h"
#include "gv/action/Sequence.h"
#include "gv/base/WeakRef.h"
#include "gv/event/Touch.h"
#include "gv/menu/Menu.h"
#include "gv/network/HttpResponse.h"
#include "gv/node/Layer.h"
#include "gv/node/Sprite.h"
#include "gv/scene/SceneFile.h"
#include "gv/service/KeyValueStore.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"
#include "gv/timeline/Timeline.h"

namespace {

constexpr const char* kLogTag = "mainAd";
constexpr double kSlideDelaySeconds = 0.1;
constexpr double kReopenSeconds = 0.5;
constexpr double kLinkReopenSeconds = 0.2;

gv::KeyValueStore& store() { return gv::Stage::get().store(); }

// A touch in world coordinates against a node's box in its parent's space.
bool inBox(const gv::Node* node, gv::Vec2 worldPoint) {
  // A node missing from the scene file counts as not hit, so the touch code can pass its nodes
  // unchecked.
  if (node == nullptr) return false;
  // The bounding box is in the parent's space, so the point must be brought there first; a node
  // without a parent is compared with the world point itself.
  const gv::Vec2 point =
      node->getParent() != nullptr ? node->getParent()->convertToNodeSpace(worldPoint) : worldPoint;
  return node->getBoundingBox().containsPoint(point);
}

bool shows(const gv::Node* node) { return node != nullptr && node->isVisible(); }

void setShown(gv::Node* node, bool shown) {
  if (node != nullptr) node->setVisible(shown);
}

}  // namespace

mainAd* mainAd::createmainAd(gv::Menu* menu, gv::Layer* layer) {
  mainAd* overlay = new (std::nothrow) mainAd();
  if (overlay == nullptr) return nullptr;
  // On failure the reference from `new` is given up here, since autorelease has not been reached
  // yet.
  if (!overlay->setUpOverlay(menu, layer)) {
    overlay->release();
    return nullptr;
  }
  overlay->autorelease();
  return overlay;
}

bool mainAd::setUpOverlay(gv::Menu* callerMenu, gv::Layer* layer) {
  if (!loadAd::setUp()) return false;
  menu = callerMenu;
  hostLayer = layer;
  tileSize = 120;
  wasOnMain = store().getBool(stored::isOnMain.key, false);
  // The three downloads are checked one by one: the thumbnail can run without the big picture, and
  // the exit panel depends on neither.
  exitImageReady =
      Promotion::isPictureReady(stored::downloadExitImageComplete, stored::exitImagePath, kLogTag);
  adReady =
      Promotion::isPictureReady(stored::downloadAdImageComplete, stored::adImagePath, kLogTag);
  thumbReady =
      Promotion::isPictureReady(stored::downloadThumbImageComplete, stored::newImagePath, kLogTag);

  listenToTouches(this, &mainAd::onTouchBegan);

  policyBackSpare = true;
  useCase = load = show = 0;
  firstSwitch = false;
  dialogOpen = false;
  secondSwitch = true;
  policyOpen = false;

  root = gv::SceneFile::loadNode(kFile);
  if (!root) root = gv::Node::create();  // the loader said why; the exit dialog still works
  root->setPosition(320, 480);
  root->setAnchorPoint({0.5f, 0.5f});
  root->setGlobalZOrder(kGlobalZOrder);
  addChild(root, 0);
  timeline = loadTimeline(kFile);
  timeline->runOn(root);
  // Holds the overlay at its first frame until an answer or a default picks an animation to play.
  timeline->gotoFrameAndPause(0);
  picture = dynamic_cast<gv::Sprite*>(findChild(root, "ad", kFile));
  pictureCross = findChild(picture, "cross", kFile);
  thumbnail = dynamic_cast<gv::Sprite*>(findChild(root, "newImg", kFile));
  thumbnailDecoration = findChild(thumbnail, "newAppImages", kFile);
  privacyButton = findChild(root, "privacyBtn", kFile);
  gv::Node* modal = findChild(root, "modal", kFile);
  modalCross = findChild(modal, "cross", kFile);
  modalLink = findChild(modal, "link", kFile);
  modalOk = findChild(modal, "btnOk", kFile);

  // An image without its download is both hidden and transparent: shows() then refuses taps on the
  // thumbnail, and opacity 0 lies below the 251 that isPictureUp asks for.
  for (auto [image, ready] : {std::pair{picture, adReady}, std::pair{thumbnail, thumbReady}}) {
    if (image != nullptr && !ready) {
      image->setVisible(false);
      image->setOpacity(0);
    }
  }

  // Scene input opens after one second even if no answer has come, so a slow server does not hold
  // up the menu.
  runChain({{1.0, [this] { reopenSceneInput(); }}});

  // "NULL" is the fallback value and means that no rules were stored. There is then nothing to
  // promote, so the server is not asked and the privacy notice comes straight up.
  if (store().getString(stored::rulesMetaResponce.key, "NULL") == "NULL") {
    loadDefault();
  } else {
    askServer(PromotionServer::rulesUrl(), PromotionRules::kMaxBytes,
              &mainAd::onHttpRequestCompleted);
  }

  exitPanel.setAdRow(0);
  policyBackUsed = false;
  if (!exitImageReady) {
    loadDefault2();
  } else {
    askServer(PromotionServer::exitListUrl(), ExitList::kMaxBytes,
              &mainAd::onHttpRequestCompleted2);
  }
  return true;
}

// Wraps a completion in the two guards both requests need: the overlay must still exist, and its
// menu must still be the running scene. The weak reference does not keep the overlay alive while
// the request is under way; the locked one does so while the completion runs.
void mainAd::askServer(const std::string& url, size_t bodyLimit,
                       void (mainAd::*completion)(gv::HttpClient*, gv::HttpResponse*)) {
  PromotionServer::get(
      url, bodyLimit,
      [weak = gv::WeakRef<mainAd>(this), completion](gv::HttpClient* client,
                                                     gv::HttpResponse* response) {
        gv::RefPtr<mainAd> self = weak.lock();
        if (!self) return;
        // The overlay can outlive its time on screen, for instance while another scene takes over,
        // so being alive is not enough.
        if (!self->menuIsShowing()) {
          gv::log(kLogTag, "the main menu has been left; its server answer changes nothing");
          return;
        }
        (self.get()->*completion)(client, response);
      });
}

bool mainAd::menuIsShowing() const {
  // Climbs to the topmost ancestor and compares it with the running scene. An overlay that was not
  // added to anything is its own top, so the result is false.
  const gv::Node* top = this;
  while (top->getParent() != nullptr) top = top->getParent();
  return top == gv::Stage::get().getRunningScene();
}

void mainAd::loadDefault() { showPolicyWithoutPromotion(false); }

// Brings the modal up without a tap on the privacy button, which is hidden because the modal's
// cross and OK work only while it is. `clearThumbnail` is for a server that answered while the
// stored text gave no rules.
void mainAd::showPolicyWithoutPromotion(bool clearThumbnail) {
  if (clearThumbnail && thumbnail != nullptr) thumbnail->setOpacity(0);
  setShown(privacyButton, false);
  reopenSceneInput();
  setScaleY(1);
  // Set before the 0.1 s delay, so a thumbnail tap is already refused while the modal is still
  // waiting to slide in.
  policyOpen = true;
  runChain({{kSlideDelaySeconds, [this] { timeline->play("policyInComing", false); }}});
}

bool mainAd::readStoredRules() {
  const std::string text = store().getString(stored::rulesMetaResponce.key, "NULL");
  if (text.empty() || text == "NULL") return false;
  std::string problem;
  const std::optional<PromotionRules> rules = PromotionRules::parse(text, &problem);
  if (!rules) {
    gv::log(kLogTag, "the stored rules text is no rules text (%s); no promotion", problem.c_str());
    return false;
  }
  // Nothing is copied until the parse has succeeded; after a failure the switches keep their
  // set-up values, first off and second on.
  rulesFields = rules->fields;
  firstSwitch = rules->firstSwitch;
  secondSwitch = rules->secondSwitch;
  Promotion::storePacing(*rules, kLogTag);
  // A number the rules leave out keeps its present value, which is 0 from set-up on the first
  // read.
  useCase = rules->useCase.value_or(useCase);
  load = rules->load.value_or(load);
  show = rules->show.value_or(show);
  thumbnailAddress = rules->thumbnailAddress;
  promotedList = rules->promoted;
  adPackage = rules->promotedPackage;
  promotionImageAddress = rules->promotionImageAddress;
  // Said once here; a tap on a name that is no package name then opens nothing.
  for (size_t i = 0; i < promotedList.size(); ++i) {
    if (!StoreLink::isPackageName(promotedList[i]))
      gv::log(kLogTag, "promoted app %zu \"%s\" is not a package name; its icon opens nothing", i,
              promotedList[i].c_str());
  }
  if (!StoreLink::isPackageName(adPackage))
    gv::log(kLogTag, "the picture's app \"%s\" is not a package name; it opens nothing",
            adPackage.c_str());
  return true;
}

void mainAd::onHttpRequestCompleted(gv::HttpClient* /*client*/, gv::HttpResponse* response) {
  // Only the status matters here, as proof that the server can be reached; the rules come from the
  // store.
  if (response == nullptr || response->getResponseCode() != 200) {
    gv::log(kLogTag, "the promotion server is out of reach (status %ld); the privacy notice",
            response != nullptr ? response->getResponseCode() : 0L);
    loadDefault();
    return;
  }
  // An empty text, "NULL", or one an older version left that does not parse: no rules.
  if (!readStoredRules()) {
    showPolicyWithoutPromotion(true);
    return;
  }

  if (thumbReady && thumbnail != nullptr) {
    const std::string path = store().getString(stored::newImagePath.key, "NULL");
    if (path != "NULL") {
      thumbnail->setTexture(path);
      // The texture is a sheet of icons, so the first one is cut out before the thumbnail becomes
      // visible.
      showTile(0);
      thumbnail->setVisible(true);
      thumbnail->setOpacity(255);
      if (thumbnailDecoration != nullptr) {
        thumbnailDecoration->setPosition(60.22f, 67.58f);
        thumbnailDecoration->setVisible(true);
        thumbnailDecoration->setOpacity(255);
      }
      animateNewApps();
    }
  }

  // With both switches on the button is left as the scene file has it. Otherwise it follows the
  // first switch: shown for on and off, hidden when the first is off.
  if (!(firstSwitch && secondSwitch)) setShown(privacyButton, firstSwitch);

  if (adReady && picture != nullptr) {
    const std::string path = store().getString(stored::adImagePath.key, "NULL");
    if (path != "NULL") {
      picture->setTexture(path);
      reopenSceneInput();
      // Second switch off slides the picture in; second on and first off brings up the privacy
      // modal; both on plays neither. None of this happens unless the picture is downloaded and
      // its path stored.
      if (!secondSwitch) {
        runChain({{kSlideDelaySeconds, [this] { timeline->play("adIncoming", false); }}});
      } else if (!firstSwitch) {
        policyOpen = true;
        runChain({{kSlideDelaySeconds, [this] { timeline->play("policyInComing", false); }}});
      }
    }
  }
}

void mainAd::animateNewApps() {
  runAction(gv::RepeatForever::create(makeChain({
      {kTileSeconds, [this] { showTile(tileIndex == kTileCount - 1 ? 0 : tileIndex + 1); }},
  })));
}

void mainAd::showTile(int index) {
  // Stored even when there is no thumbnail node. tapPanels uses it to pick the app, so the icon on
  // show and the page a tap opens stay paired.
  tileIndex = index;
  if (thumbnail == nullptr) return;
  // The sheet is two tiles wide: index 2 is column 0, row 1 and is cut from (0, 120), index 3 from
  // (120, 120), each 120 by 120.
  const int column = index % 2;
  const int row = index / 2;
  thumbnail->setTextureRect(
      {float(tileSize * column), float(tileSize * row), float(tileSize), float(tileSize)});
}

// Hides the button in just one case, first switch off and second on. Unlike the step after the
// rules are read, both switches on shows it.
void mainAd::setPrivacyButtonPerSwitches() {
  setShown(privacyButton, firstSwitch || !secondSwitch);
}

// The four animations share one timeline and each of the others leaves the modal below the
// screen, so it is up only while its way in was the last one played.
bool mainAd::isModalUp() const {
  const gv::AnimationInfo* comingIn = timeline->getAnimationInfo("policyInComing");
  return comingIn != nullptr && timeline->getStartFrame() == comingIn->startIndex;
}

// Its way out starts from the open pose: played on a modal that is already down, it would
// show the modal for a moment and slide it away again.
void mainAd::sendModalDown() {
  if (isModalUp()) timeline->play("policyOutGoing", false);
}

bool mainAd::isPictureUp() const {
  return picture != nullptr && picture->getOpacity() >= kPictureUpOpacity;
}

void mainAd::loadDefault2() {
  // Only this default path clears the flag at set-up. With the promotion panel it stays set and
  // lets the back key go to the privacy notice one more time before the dialog.
  policyBackSpare = false;
  dialogOpen = false;
  exitPanel.listenToBackKey(this, &mainAd::onKeyReleased);
  exitPanel.buildDefault(this);
}

void mainAd::onHttpRequestCompleted2(gv::HttpClient* /*client*/, gv::HttpResponse* response) {
  if (response == nullptr || response->getResponseCode() != 200 || !exitImageReady) {
    gv::log(kLogTag, "no exit list (status %ld); the default exit dialog",
            response != nullptr ? response->getResponseCode() : 0L);
    loadDefault2();
    return;
  }
  // The panel may fail to build even though the answer was good; the default panel then takes its
  // place, so the back key still has a dialog.
  if (!exitPanel.buildPromotion(this)) {
    loadDefault2();
    return;
  }
  dialogOpen = false;
  exitPanel.listenToBackKey(this, &mainAd::onKeyReleased);
}

void mainAd::closeInput() { disableSceneTouch(); }

void mainAd::enableMenu(bool enabled) {
  if (menu != nullptr) menu->setEnabled(enabled);
}

// Scene input and the menu stay closed under the open exit dialog, whichever step comes due.
void mainAd::reopenSceneInput() {
  if (!dialogOpen) enableSceneTouch();
}

void mainAd::reopen() {
  if (dialogOpen) return;
  enableSceneTouch();
  enableMenu(true);
}

// `dialogOpen` is tested when the delay runs out, not when the chain starts. If a panel closes and
// the exit dialog opens 0.2 s later, the panel's chain comes due under the dialog and changes
// nothing.
void mainAd::reopenAfter(double seconds, std::function<void()> first) {
  runChain({
      {0,
       [first = std::move(first)] {
         if (first) first();
       }},
      {seconds, [this] { reopen(); }},
  });
}

void mainAd::openStorePage(const std::string& packageName) {
  if (std::optional<std::string> address = StoreLink::detailsAddress(packageName))
    gv::Stage::get().openUrl(*address);
}

// Does not use reopenAfter, whose `first` runs at once: here the store page waits the same 0.5 s
// as the input, while the picture slides out.
void mainAd::closePicture(bool openItsStorePage) {
  closeInput();
  timeline->play("adOutGoing", false);
  // `dialogOpen` is left as it is: false already unless the picture came up over the open
  // dialog, which then stays open.
  runChain({{kReopenSeconds, [this, openItsStorePage] {
               if (openItsStorePage) openStorePage(adPackage);
               reopen();
             }}});
}

// Shared by the modal's cross, its OK and the back key. The key can call it with the modal already
// down; sendModalDown then plays nothing, but input is still closed for half a second.
void mainAd::closePolicy() {
  closeInput();
  setPrivacyButtonPerSwitches();
  setShown(modalLink, false);
  policyOpen = false;
  sendModalDown();
  reopenAfter(kReopenSeconds);
}

bool mainAd::onTouchBegan(gv::Touch* touch) {
  const gv::Vec2 p = touch->getLocation();
  // The cross belongs to the picture and may lie inside its box, so it is tested first; the other
  // way round, closing the picture would open the store page.
  if (inBox(pictureCross, p) && isPictureUp()) {
    closePicture(false);
  } else if (inBox(picture, p) && isPictureUp()) {
    closePicture(true);
  } else if (dialogOpen || !tapPanels(p)) {
    exitButtons(p);
  }
  return false;
}

bool mainAd::tapPanels(gv::Vec2 p) {
  // An open privacy notice blocks the thumbnail, so a tap meant for the modal does not open a
  // store page through it.
  if (inBox(thumbnail, p) && shows(thumbnail) && !policyOpen) {
    closeInput();
    openStorePage(promotedList[size_t(tileIndex)]);
    reopenAfter(kReopenSeconds);
  } else if (inBox(privacyButton, p) && shows(privacyButton)) {
    closeInput();
    // The button makes way for the modal: the modal's cross, OK and link respond only while the
    // button is hidden. The link is shown again here because closing the modal hides it.
    setShown(privacyButton, false);
    setShown(modalLink, true);
    timeline->play("policyInComing", false);
    policyOpen = true;
    reopenAfter(kReopenSeconds);
  } else if ((inBox(modalCross, p) || inBox(modalOk, p)) && !shows(privacyButton)) {
    closePolicy();
  } else if (inBox(modalLink, p) && !shows(privacyButton) && shows(modalLink)) {
    // Hidden at once, so a second tap cannot open the policy page again before the modal is gone.
    modalLink->setVisible(false);
    gv::log(kLogTag, "current opacity = %d", int(modalLink->getOpacity()));
    closeInput();
    gv::log(kLogTag, "me clicked");
    gv::Stage::get().openUrl(PrivacyPage::address());
    // Uses the shorter delay, 0.2 s instead of 0.5 s, and the modal is sent down in the same tap.
    reopenAfter(kLinkReopenSeconds);
    policyOpen = false;
    sendModalDown();
    setPrivacyButtonPerSwitches();
  } else {
    return false;
  }
  return true;
}

void mainAd::exitButtons(gv::Vec2 point) {
  // Until the exit list is answered, or the default is chosen, there is no panel to test.
  if (!exitPanel.isBuilt()) return;
  const ExitPanel::Hits hit = exitPanel.hitsAt(point);
  if (hit.no) closeExitDialogByTouch();
  if (hit.rateUs) {
    closeExitDialogByTouch();
    ExitPanel::openThisGamesStorePage();
  }
  for (int i = 0; i < 2; ++i) {
    if (hit.tiles[size_t(i)]) closeExitDialogByTouch([this, i] { exitPanel.openTileStorePage(i); });
  }
  if (hit.yes) gv::Stage::get().end(0);
}

// Picks what one back press closes or opens. A picture that is up goes first. With no image ready
// and the button hidden, the first press goes to the privacy notice, and so does a second one if
// `policyBackSpare` is still set. Every other press toggles the exit dialog. For example, with the
// picture up, one press slides it out and the next opens the dialog.
void mainAd::onKeyReleased(gv::KeyCode key) {
  if (!gv::isBackKey(key)) return;
  const bool imagesReady = adReady || thumbReady;
  if (isPictureUp() && imagesReady) {
    closePicture(false);
  } else if (!shows(privacyButton) && !imagesReady && !policyBackUsed) {
    policyBackUsed = true;
    closePolicy();
  } else if (shows(privacyButton) || imagesReady || !policyBackSpare) {
    if (dialogOpen) {
      closeExitDialogByKey();
    } else {
      openExitDialog();
    }
  } else {
    policyBackSpare = false;
    closePolicy();
  }
}

void mainAd::openExitDialog() {
  exitPanel.chooseRow();
  // With the privacy notice open, this press only closes it. `dialogOpen` stays false, so input
  // and the menu return after 0.5 s and a later press can open the dialog.
  if (policyOpen) {
    // Only the modal goes; input comes back as when the modal's own buttons close it.
    setPrivacyButtonPerSwitches();
    policyOpen = false;
    sendModalDown();
    closeInput();
    enableMenu(false);
    reopenAfter(kReopenSeconds);
    return;
  }
  exitPanel.play("exitIn");
  // Set before input is closed, so chains still waiting from earlier panels find it set and leave
  // input and the menu closed.
  dialogOpen = true;
  SendMessageWithParams(BridgeMessages::kHideAd, nullptr);
  stretchBack(hostLayer);
  setPrivacyButtonPerSwitches();
  sendModalDown();
  closeInput();
  // No reopening is scheduled on this path; input and the menu stay closed until one of the two
  // closing methods runs.
  enableMenu(false);
}

void mainAd::closeExitDialogByTouch(std::function<void()> first) {
  // Must be cleared before the chain comes due, since reopen() does nothing while it is set.
  dialogOpen = false;
  wasOnLoading = store().getBool(stored::isOnLoading.key, false);
  SendMessageWithParams(BridgeMessages::kHideAd, nullptr);
  stretchBack(hostLayer);
  reopenAfter(kReopenSeconds, std::move(first));
  exitPanel.play("exitOut");
}

void mainAd::closeExitDialogByKey() {
  dialogOpen = false;
  wasOnLoading = store().getBool(stored::isOnLoading.key, false);
  // Opening has already hidden the banner and stretched the screen. If neither flag is set, both
  // simply stay that way.
  if (wasOnMain || wasOnLoading) {
    SendMessageWithParams(BridgeMessages::kHideAd, nullptr);
    stretchBack(hostLayer);
  }
  reopenAfter(kReopenSeconds);
  exitPanel.play("exitOut");
}
