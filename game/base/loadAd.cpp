/*
 * Runs the overlay that covers a scene while a full-screen ad is requested and shown, and performs
 * the hand-over from one screen to the next. loadInterAd notes the layer and menu, showImage
 * builds the pictures and asks the platform for the ad, and runVariant starts one of two
 * timelines. Either timeline brings the banner back and then takes the overlay away, unless
 * onCloseReturn gets there first. These paths may overlap because they share overlayUp and
 * bannerRestored: whichever comes second finds the work done and leaves it alone.
 */
#include "base/loadAd.h"

#include <algorithm>

#include "base/BridgeMessages.h"
#include "base/NDKHelper.h"
#include "base/StoredSettings.h"
#include "gv/action/Call.h"
#include "gv/action/MoveBy.h"
#include "gv/action/ProgressTo.h"
#include "gv/action/RepeatForever.h"
#include "gv/action/Sequence.h"
#include "gv/action/Wait.h"
#include "gv/event/EventDispatcher.h"
#include "gv/menu/Menu.h"
#include "gv/node/Scene.h"
#include "gv/node/Sprite.h"
#include "gv/particle/ParticleSystem.h"
#include "gv/service/KeyValueStore.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"
#include "gv/ui/ProgressBar.h"
#include "gv/value/Dictionary.h"
#include "gv/value/String.h"

namespace {

constexpr const char* kLogTag = "loadAd";
// The overlay's own sequences on the layer, stopped when the overlay ends.
constexpr int kOverlayActionTag = 0x6164;
// A server's pacing must not keep a child under the overlay: seconds beyond are bounded.
constexpr int kMostPacingSeconds = 60;

// Clamps to the range and logs a changed value: 75 becomes 60, -5 becomes 0, and 5 passes
// silently.
int boundedPacing(const char* name, int seconds) {
  const int bounded = std::clamp(seconds, 0, kMostPacingSeconds);
  if (bounded != seconds) {
    gv::log(kLogTag, "%s %d s is outside 0 to %d s; taken as %d s", name, seconds,
            kMostPacingSeconds, bounded);
  }
  return bounded;
}

// The early request and the later show message both take their parameters from here, so they carry
// the same id.
gv::Dictionary* loadAdMobParams() {
  gv::Dictionary* params = gv::Dictionary::create();
  params->setObject(gv::String::create(BridgeMessages::kAdBundleId), BridgeMessages::kBundleIdKey);
  return params;
}

}  // namespace

void loadAd::leaveFor(gv::Scene* (*createNext)(), bool stopEverything) {
  if (stopEverything) {
    disableSceneTouch();
    stopAllActions();
    stopAllEffect();
  }
  // Has to follow stopAllEffect, which would otherwise silence this sound too.
  playEffect(selectionSound);
  // Before the next screen is built: its set-up registers the listener it needs.
  gv::Stage::get().events().removeAllListeners();
  // The factory is called without a check, so a caller must not pass the null createScene of an
  // unbuilt screen's table row.
  runWithInterScene(createNext());
}

void loadAd::addTouchListener(gv::TouchListener* listener) {
  gv::Stage::get().events().addListener(listener, this);
}

// Both pointers are borrowed and used again by removeOverlay, so the layer and the menu have to
// outlive the overlay.
void loadAd::loadInterAd(gv::Node* layer, gv::Menu* menu) {
  adLayer = layer;
  adMenu = menu;
  showImage();
}

void loadAd::showImage() {
  if (adLayer == nullptr || overlayUp) return;
  gv::Stage& stage = gv::Stage::get();
  const gv::Size visible = stage.getVisibleSize();
  const float w = visible.width, h = visible.height;

  adRoot = gv::Sprite::create("Adloading/bg.png");
  adRoot->setAnchorPoint({0, 0});
  adRoot->setPosition(0, 0);
  adLayer->addChild(adRoot, kOverlayZOrder);
  if (adMenu != nullptr) adMenu->setEnabled(false);
  overlayUp = true;
  bannerRestored = false;

  // Centres as shares of the visible height: the bar at 16% and the text box at 63%. With h = 960
  // that is 480 - 326.4 = 153.6 and 480 + 124.8 = 604.8.
  barPosition = {w / 2, h / 2 - h * 34 / 100};
  textBoxPosition = {w / 2, h / 2 + h * 13 / 100};

  stage.store().setBool(stored::isOnLoading.key, true);
  SendMessageWithParams(BridgeMessages::kHideAd, nullptr);
  adLayer->setScaleY(1);  // no squeeze while the overlay shows

  adBackground = gv::Sprite::create("Adloading/bg.png");
  adBackground->setPosition(w / 2, h / 2);
  if (w < h) adBackground->setRotation(90);
  adRoot->addChild(adBackground, 1);

  adTextBox = gv::Sprite::create("Adloading/textBg.png");
  adTextBox->setPosition(textBoxPosition);
  adRoot->addChild(adTextBox, 2);
  const gv::Size box = adTextBox->getContentSize();
  const double bw = box.width, bh = box.height;
  // These two are in the text box's own coordinates, since the sprites become its children. A box
  // 200 high puts the publisher at 100 + 51.4 = 151.4 and the title at 100 - 7.4 = 92.6.
  publisherPosition = {float(bw / 2), float(bh / 2 + bh * 25.7 / 100)};
  titlePosition = {float(bw / 2), float(bh / 2 - bh * 3.7 / 100)};

  adPublisher = gv::Sprite::create("Adloading/pub.png");
  adPublisher->setPosition(publisherPosition);
  adTextBox->addChild(adPublisher, 2);
  adTitle = gv::Sprite::create("Adloading/title.png");
  adTitle->setPosition(titlePosition);
  adTextBox->addChild(adTitle, 2);

  adStrip = gv::Sprite::create("Adloading/strip.png");
  adStrip->setPosition(barPosition);
  adRoot->addChild(adStrip, 3);

  adBar = gv::ProgressBar::create(gv::Sprite::create("Adloading/bar.png"));
  adBar->setPosition(barPosition);
  // Growth is horizontal only and starts at the left edge, because the midpoint's x is 0.
  adBar->setBarChangeRate({1, 0});
  adBar->setMidpoint({0, 0.5f});
  adBar->setPercentage(0);
  adRoot->addChild(adBar, 2);

  adParticle = gv::ParticleSystem::create("Adloading/title.plist");
  adParticle->setPosition(adTextBox->getPosition());
  adRoot->addChild(adParticle, 2);
  adParticle->resetSystem();

  // Two endless moves run at once, one vertical with a 2 s period and one horizontal with a 4.2 s
  // period. Each pair of steps sums to zero, so the title sways without drifting from
  // titlePosition.
  adTitle->runAction(gv::RepeatForever::create(
      gv::Sequence::create({gv::MoveBy::create(1, {0, 10}), gv::MoveBy::create(1, {0, -10})})));
  adTitle->runAction(gv::RepeatForever::create(
      gv::Sequence::create({gv::MoveBy::create(2.1, {5, 0}), gv::MoveBy::create(2.1, {-5, 0})})));

  // Clearing the group first keeps a repeated overlay from leaving two entries, and registering
  // before the request means even an immediate answer finds its selector. The selector is a loadAd
  // member called on adLayer, so that layer must itself be a loadAd.
  NDKHelper::RemoveSelectorsInGroup(BridgeMessages::kAdGroup);
  NDKHelper::AddSelector(BridgeMessages::kAdGroup, BridgeMessages::kReturnFromAD,
                         static_cast<SEL_CallFuncND>(&loadAd::returnFromAD), adLayer);
  SendMessageWithParams(BridgeMessages::kRequestAdMobInterstitial, loadAdMobParams());

  const gv::KeyValueStore& store = stage.store();
  runVariant(store.getInt(stored::useCase.key, stored::useCase.start),
             store.getInt(stored::load.key, stored::load.start),
             store.getInt(stored::show.key, stored::show.start));
}

void loadAd::runVariant(int useCase, int loadSeconds, int showSeconds) {
  if (useCase != 1 && useCase != 2 && useCase != 3) {
    // Without a timeline nothing would ever take the overlay away.
    gv::log(kLogTag, "useCase %d is not 1, 2 or 3; running variant 2", useCase);
    useCase = 2;
  }
  if (useCase == 3) {
    // Each wait counts from the cue before, so the ad is shown at 0.2 s and the overlay goes at
    // 0.4 s. The bar stays empty and the stored load and show seconds are not used.
    gv::Action* chain = runChainOn(adLayer, {
                                                {0.2, [this] { showInterstitial(); }},
                                                {0.2,
                                                 [this] {
                                                   restoreBanner("i am back form another hell");
                                                   removeOverlay();
                                                 }},
                                            });
    // The tag lets removeOverlay stop what is left of this chain when the ad is closed before 0.4
    // s.
    chain->setTag(kOverlayActionTag);
    return;
  }
  loadSeconds = boundedPacing("load", loadSeconds);
  showSeconds = boundedPacing("show", showSeconds);
  // Variants 1 and 2 share this timeline. With load 5 and show 1, the bar starts at 1 s and is
  // full at 6 s, when the banner returns; the overlay goes at 6.2 s, and the chain below shows the
  // ad at 2 s. Running on the bar lets onCloseReturn cancel the whole sequence through adBar
  // alone.
  adBar->runAction(gv::Sequence::create({
      gv::Wait::create(1),
      gv::ProgressTo::create(loadSeconds, 100),
      gv::Call::create([this] { restoreBanner("i am back form hell"); }),
      gv::Wait::create(0.2),
      gv::Call::create([this] { removeOverlay(); }),
  }));
  // Untagged: an ad due after the bar has filled still comes once the overlay has gone.
  runChainOn(adLayer, {{double(showSeconds) + 1, [this] { showInterstitial(); }}});
}

void loadAd::showInterstitial() {
  // Replaces returnFromAD in the group: from here on the close report is the ad message this layer
  // waits for.
  NDKHelper::RemoveSelectorsInGroup(BridgeMessages::kAdGroup);
  NDKHelper::AddSelector(BridgeMessages::kAdGroup, BridgeMessages::kOnCloseReturn,
                         static_cast<SEL_CallFuncND>(&loadAd::onCloseReturn), adLayer);
  SendMessageWithParams(BridgeMessages::kLoadAdMobInterstitial, loadAdMobParams());
}

void loadAd::restoreBanner(const char* logLine) {
  // Does its work once per overlay; showImage resets bannerRestored for the next one.
  if (!overlayUp || bannerRestored) return;
  bannerRestored = true;
  gv::Stage::get().store().setBool(stored::isOnLoading.key, false);
  SendMessageWithParams(BridgeMessages::kShowAd, nullptr);
  setSceneScale(adLayer);
  gv::log(kLogTag, "%s", logLine);
}

void loadAd::returnFromAD(gv::Node* /*sender*/, void* /*data*/) {
  gv::log(kLogTag, "i am called returnFromAD");
}

void loadAd::onCloseReturn(gv::Node* /*sender*/, void* /*data*/) {
  gv::log(kLogTag, "i am called onCloseReturn");
  // A close after the overlay ended has nothing left to end.
  if (!overlayUp) return;
  // Cancels the fill together with the calls queued behind it. adBar is valid here because
  // overlayUp is still true.
  adBar->stopAllActions();
  // False only when the close comes before the timeline's own restore; in the 0.2 s between
  // restore and removal just the overlay is left to end. setSceneScale sends the show message
  // itself once the banner height is known.
  if (!bannerRestored) {
    bannerRestored = true;
    setSceneScale(adLayer);
    gv::Stage::get().store().setBool(stored::isOnLoading.key, false);
  }
  removeOverlay();
}

void loadAd::removeOverlay() {
  if (!overlayUp) return;
  // Cleared before anything is torn down, so a second call returns at the guard above.
  overlayUp = false;
  // The rest of the overlay's own timeline on the layer has nothing left to do.
  if (adLayer != nullptr) adLayer->stopActionByTag(kOverlayActionTag);
  adRoot->removeFromParentAndCleanup(true);
  adRoot.reset();
  // These pointers own nothing and their nodes went with adRoot, so the getters must give null
  // until showImage fills them again.
  adStrip = adTextBox = adPublisher = adTitle = adBackground = nullptr;
  adParticle = nullptr;
  adBar = nullptr;
  if (adMenu != nullptr) adMenu->setEnabled(true);
}
