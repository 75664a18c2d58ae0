/*
 * Brings the game up from the platform's launch call to the first running scene. The view has to
 * exist before the design size can be set on it, and the search paths go in before a first scene
 * is built. A named start screen is looked up in the screen table, and when that yields no scene
 * the policy screen runs instead.
 */
#include "app/AppDelegate.h"

#include <memory>

#include "base/NDKHelper.h"
#include "base/ScreenTable.h"
#include "gv/node/Scene.h"
#include "gv/service/FileUtils.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"
#include "gv/stage/View.h"
#include "screens/Policy.h"

AppDelegate::AppDelegate(std::string startScreen) : startScreen_(std::move(startScreen)) {}

void AppDelegate::initSurfaceAttributes() {
  gv::SurfaceAttributes attributes;
  attributes.red = 8;
  attributes.green = 8;
  attributes.blue = 8;
  attributes.alpha = 8;
  attributes.depth = 24;
  attributes.stencil = 8;
  gv::Stage::get().setSurfaceAttributes(attributes);
}

bool AppDelegate::onLaunch() {
  gv::Stage& stage = gv::Stage::get();
  // A view set before the launch is kept, and still gets the design size below.
  if (stage.getView() == nullptr) {
    stage.setView(std::make_unique<gv::View>(kViewName, gv::Size{kDesignWidth, kDesignHeight}));
  }
  // Messages from the Java side reach the bridge from the first frame on.
  NDKHelper::InstallReceiver();
  stage.setFrameInterval(kFrameInterval);
  stage.getView()->setDesignResolution({kDesignWidth, kDesignHeight},
                                       gv::ResolutionPolicy::ExactFit);
  for (const char* folder : {"Armatures", "misc", "scenes", "sounds"}) {
    stage.files().addSearchPath(folder);
  }

  gv::Scene* first = nullptr;
  if (!startScreen_.empty()) {
    // A run that skips the policy screen still starts from the start values.
    Policy::writeStartValues();
    // findScreen skips entries without a factory, so createScene can be called unchecked.
    if (const ScreenEntry* entry = findScreen(startScreen_)) {
      first = entry->createScene();
    } else {
      gv::log("AppDelegate", "no screen named %s; starting from the policy screen",
              startScreen_.c_str());
    }
  }
  if (first == nullptr) first = Policy::createScene();
  stage.runWithScene(first);
  return true;
}

void AppDelegate::onBackground() { gv::Stage::get().stopLoop(); }

void AppDelegate::onForeground() { gv::Stage::get().startLoop(); }
