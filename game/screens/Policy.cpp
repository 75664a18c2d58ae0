/*
 * Drops the cached textures and puts nine stored settings back to their start values while the
 * screen is built. Once the fade-in is over, a one-step timer runs the splash scene. Nothing is
 * remembered between the two stages.
 */
#include "screens/Policy.h"

#include "base/StoredSettings.h"
#include "gv/action/Call.h"
#include "gv/action/Sequence.h"
#include "gv/action/Wait.h"
#include "gv/node/Scene.h"
#include "gv/service/KeyValueStore.h"
#include "gv/stage/Stage.h"
#include "gv/texture/TextureCache.h"
#include "screens/Splash.h"

void Policy::writeStartValues() {
  gv::KeyValueStore& store = gv::Stage::get().store();
  store.setBool(stored::scaleY.key, stored::scaleY.start);
  store.setInt(stored::adData.key, stored::adData.start);
  store.setBool(stored::soundState.key, stored::soundState.start);
  store.setBool(stored::effectState.key, stored::effectState.start);
  store.setBool(stored::touchState.key, stored::touchState.start);
  store.setBool(stored::bannerAllowed.key, stored::bannerAllowed.start);
  store.setInt(stored::useCase.key, stored::useCase.start);
  store.setInt(stored::load.key, stored::load.start);
  store.setInt(stored::show.key, stored::show.start);
}

bool Policy::setUp() {
  // The base goes first; when it fails, neither the textures nor the settings are touched.
  if (!loadAd::setUp()) return false;
  gv::Stage::get().textures().removeAllTextures();
  writeStartValues();
  return true;
}

void Policy::onFadeInDone() {
  loadAd::onFadeInDone();
  runChain({{kHandOverSeconds, [] { runScene(Splash::createScene()); }}});
}
