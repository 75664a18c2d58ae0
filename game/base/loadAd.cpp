#include "base/loadAd.h"

#include "gv/event/EventDispatcher.h"
#include "gv/node/Scene.h"
#include "gv/stage/Stage.h"

void loadAd::leaveFor(gv::Scene* (*createNext)(), bool stopEverything) {
  if (stopEverything) {
    disableSceneTouch();
    stopAllActions();
    stopAllEffect();
  }
  playEffect(selectionSound);
  // Before the next screen is built: its set-up registers the listener it needs.
  gv::Stage::get().events().removeAllListeners();
  runWithInterScene(createNext());
}

void loadAd::addTouchListener(gv::TouchListener* listener) {
  gv::Stage::get().events().addListener(listener, this);
}
