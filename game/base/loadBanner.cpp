/*
 * Fits a screen below the banner, or asks for the banner when its height is not yet stored.
 * loadBannerAd and setSceneScale both read the stored scaleY flag to choose between the two. The
 * request path goes through setScale, which works on bannerLayer, so that member has to be set
 * first.
 */
#include "base/loadBanner.h"

#include "base/BridgeMessages.h"
#include "base/NDKHelper.h"
#include "base/StoredSettings.h"
#include "gv/node/Sprite.h"
#include "gv/service/KeyValueStore.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"
#include "gv/value/Dictionary.h"
#include "gv/value/String.h"

namespace {

constexpr const char* kLogTag = "loadBanner";

}  // namespace

loadBanner::~loadBanner() {
  // A message answered after this screen is gone finds no entry for it.
  NDKHelper::RemoveSelectorsForTarget(this);
  bannerLayer = nullptr;
}

void loadBanner::addBannerBand() {
  // Anchored at its lower left corner on y = 960, the band is squeezed along with the layer: at
  // scale 0.9 it begins at 864.
  gv::Sprite* band = gv::Sprite::create("black.png");
  band->setAnchorPoint({0, 0});
  band->setScale(9.8f, 10);
  band->setPosition(0, 960);
  addChild(band, 20);
}

void loadBanner::loadBannerAd(gv::Node* layer) {
  // This path requests the banner without looking at bannerAllowed, which setSceneScale does
  // check.
  if (!gv::Stage::get().store().getBool(stored::scaleY.key, false)) {
    bannerLayer = layer;
    setScale();
  } else {
    setSceneScale(layer);
  }
}

void loadBanner::setScale() {
  gv::Dictionary* params = gv::Dictionary::create();
  params->setObject(gv::String::create(BridgeMessages::kAdBundleId), BridgeMessages::kBundleIdKey);
  SendMessageWithParams(BridgeMessages::kLoadAdMobBanner, params);
  // Leaves one entry in the group, that of the latest layer to ask.
  NDKHelper::RemoveSelectorsInGroup(BridgeMessages::kBannerGroup);
  NDKHelper::AddSelector(BridgeMessages::kBannerGroup, BridgeMessages::kReturnFromBanner,
                         static_cast<SEL_CallFuncND>(&loadBanner::returnFromBanner), bannerLayer);
}

void loadBanner::setSceneScale(gv::Node* layer) {
  gv::KeyValueStore& store = gv::Stage::get().store();
  const bool heightKnown = store.getBool(stored::scaleY.key, false);
  const bool allowed = store.getBool(stored::bannerAllowed.key, false);
  if (!heightKnown) {
    if (allowed) {
      bannerLayer = layer;
      setScale();
    }
    return;
  }
  SendMessageWithParams(BridgeMessages::kShowAd, nullptr);
  const int screenHeight = NDKHelper::ScreenHeightInPixels();
  const int height = store.getInt(stored::adData.key, 0);
  // The bridge stores only heights inside the screen; anything else would flip the scene.
  const bool fits = height >= 0 && height < screenHeight;
  // A 192-pixel banner on a 1920-pixel screen gives 1 - 0.1 = 0.9; the cast keeps the division
  // from truncating to 0.
  const double scale = fits ? 1.0 - double(height) / screenHeight : 1.0;
  gv::log(kLogTag, "ad size form java %f", double(height));
  gv::log(kLogTag, "device scene height %d", screenHeight);
  gv::log(kLogTag, "scale of scene %f", scale);
  if (!fits)
    gv::log(kLogTag, "stored banner height %d does not fit the screen; not squeezed", height);
  // With a null layer the call still shows the banner and logs the figures.
  if (layer == nullptr || !fits) return;
  layer->setAnchorPoint({0, 0});
  layer->setScaleY(float(scale));
}

void loadBanner::returnFromBanner(gv::Node* /*sender*/, void* /*data*/) {}

void loadBanner::stretchBack(gv::Node* layer) {
  // Restores the scale only; the (0, 0) anchor set by setSceneScale stays.
  if (layer != nullptr) layer->setScaleY(1);
}
