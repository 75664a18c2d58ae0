/*
 * Builds the logo and a particle burst, resets the promotion keys and asks for the promotion
 * links, then leaves for the main menu by timer. One chain, on the logo, waits for the feed;
 * another, begun after the fade-in, plays the logo, burst and jingle. The feed timer leaves
 * through loadNextScene, where a flag keeps the change from being scheduled twice.
 */
#include "screens/Splash.h"

#include "base/StoredSettings.h"
#include "bridge/Promotion.h"
#include "gv/event/EventDispatcher.h"
#include "gv/network/HttpClient.h"
#include "gv/particle/ParticleSystem.h"
#include "gv/scene/SceneFile.h"
#include "gv/service/KeyValueStore.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"
#include "gv/texture/TextureCache.h"
#include "screens/MainMenu.h"

bool Splash::setUp() {
  if (!loadAd::setUp()) return false;
  gv::Stage::get().textures().removeAllTextures();
  // Must run before callForLinks below, or it could wipe what this run's feed has stored.
  resetPromotionKeys();

  podiumParticles = gv::ParticleSystem::create("particles/onPodium.plist");
  podiumParticles->setPosition(320, 430);
  addChild(podiumParticles, 6);
  podiumParticles->stopSystem();  // it bursts with the jingle

  logo = gv::SceneFile::loadNode(kLogoFile);
  if (!logo) logo = gv::Node::create();  // the loader said why; the timers still run
  logoTimeline = loadTimeline(kLogoFile);
  logo->setPosition(320, 480);
  logo->setAnchorPoint({0.5f, 0.5f});
  addChild(logo, 0);
  logoTimeline->runOn(logo);  // held on frame 0 until the fade is over

  Promotion::instance()->callForLinks();

  runChainOn(logo, {{kFeedSeconds, [this] {
                       // loadNextScene is public and may have run before the five seconds are up;
                       // the HTTP client is then left as it is.
                       if (leaving) return;
                       // Answers still in flight are dropped: the menu works from what the
                       // feed has stored by now.
                       gv::HttpClient::destroyInstance();
                       loadNextScene();
                     }}});
  return true;
}

void Splash::resetPromotionKeys() {
  gv::KeyValueStore& store = gv::Stage::get().store();
  for (const stored::TextSetting& text :
       {stored::rulesMetaResponce, stored::rulesExitMetaResponce, stored::exitImagePath,
        stored::adImagePath, stored::newImagePath}) {
    store.setString(text.key, text.start);
  }
  for (const stored::BoolSetting& flag :
       {stored::laodingImages, stored::downloadAdImageComplete, stored::downloadExitImageComplete,
        stored::downloadThumbImageComplete}) {
    store.setBool(flag.key, flag.start);
  }
}

void Splash::onFadeInDone() {
  loadAd::onFadeInDone();
  runChain({
      {0, [this] { logoTimeline->play("timeLineSN", false); }},
      {kBurstSeconds,
       [this] {
         podiumParticles->resetSystem();
         playEffect("allPubSounds/quill-works.mp3");
       }},
      {1.66, nullptr},  // the sequence lasts as long as the jingle rings
  });
}

void Splash::loadNextScene() {
  if (leaving) return;
  gv::log("Splash", "load next scene crash");
  // Set before the wait, so a second call during it returns at the check above.
  leaving = true;
  runChain({{kLeaveSeconds, [] {
               // Listeners go before the menu is created; the other way round, any it adds while
               // being built would go too.
               gv::Stage::get().events().removeAllListeners();
               runScene(MainMenu::createScene());
             }}});
}
