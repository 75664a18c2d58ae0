/*
 * Routes sound requests to the stage's audio engine, gated by two switches copied from the store
 * at construction. Switching the music goes through toggleSound, which flips the member, then the
 * stored value, the volume and the button's picture. Muting works by volume and stops no track.
 * Another Music object keeps the copy it read earlier.
 */
#include "base/Music.h"

#include "base/StoredSettings.h"
#include "gv/action/Call.h"
#include "gv/action/Sequence.h"
#include "gv/action/Wait.h"
#include "gv/menu/Menu.h"
#include "gv/menu/MenuItemImage.h"
#include "gv/node/Sprite.h"
#include "gv/service/AudioEngine.h"
#include "gv/service/KeyValueStore.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"

Music::Music() {
  gv::KeyValueStore& store = gv::Stage::get().store();
  // With nothing stored both switches start off.
  musicOn = store.getBool(stored::soundState.key, false);
  effectsOn = store.getBool(stored::effectState.key, false);
  setbackGroundMusicVolume(musicOn ? 1.0f : 0.0f);
}

unsigned Music::playEffect(const std::string& name, bool loop) {
  if (!effectsOn) return 0;
  return gv::Stage::get().audio().playEffect(name, loop, 1.0f, 0.0f, 1.0f);
}

// The action refers to this object, which must still exist when the delay ends.
void Music::playEffectWithDelay(const std::string& name, float delay, gv::Node* layer) {
  if (layer == nullptr) {
    gv::log("Music", "no layer to play %s after %g s on", name.c_str(), double(delay));
    return;
  }
  // The action keeps its own copy: callers may pass text that dies before the delay ends.
  layer->runAction(gv::Sequence::create(
      {gv::Wait::create(delay), gv::Call::create([this, name] { playEffect(name, false); })}));
}

void Music::stopAllEffect() { gv::Stage::get().audio().stopAllEffects(); }

void Music::playbackGroundMusic(const std::string& name) {
  // A request made while the music is off is dropped, not kept for later.
  if (musicOn) gv::Stage::get().audio().playBackgroundMusic(name, true);
}

void Music::setbackGroundMusicVolume(float volume) {
  gv::Stage::get().audio().setBackgroundMusicVolume(volume);
}

// A second call replaces the stored pointers, so show, hide and toggle act on the newest button
// only.
void Music::addSoundButton(gv::Vec2 position, gv::Node* layer) {
  if (layer == nullptr) {
    gv::log("Music", "no layer for the sound button");
    return;
  }
  const char* picture = musicOn ? kSoundOnPicture : kSoundOffPicture;
  // Normal and pressed share one picture; toggleSound replaces both together.
  soundItem = gv::MenuItemImage::create(picture, picture,
                                        [this](gv::Ref* sender) { menuSoundCallback(sender); });
  soundItem->setPosition(position);
  soundMenu = gv::Menu::create({soundItem});
  // With the menu at the origin, the item's position counts in the layer's coordinates.
  soundMenu->setPosition(0, 0);
  layer->addChild(soundMenu, kButtonZOrder);
}

void Music::addSoundButton(float x, float y, gv::Node* layer) { addSoundButton({x, y}, layer); }

void Music::showSoundBtn() {
  if (soundMenu == nullptr) return;
  soundMenu->setVisible(true);
  soundMenu->setEnabled(true);
}

void Music::hideSoundBtn() {
  if (soundMenu == nullptr) return;
  soundMenu->setVisible(false);
  soundMenu->setEnabled(false);
}

void Music::menuSoundCallback(gv::Ref* sender) {
  if (sender != nullptr && sender == soundItem) toggleSound();
}

void Music::toggleSound() {
  gv::KeyValueStore& store = gv::Stage::get().store();
  if (!store.getBool(stored::touchState.key, true)) return;
  musicOn = !musicOn;
  store.setBool(stored::soundState.key, musicOn);
  setbackGroundMusicVolume(musicOn ? 1.0f : 0.0f);
  // The switch works without a button; only the pictures need one.
  if (soundItem == nullptr) return;
  const char* picture = musicOn ? kSoundOnPicture : kSoundOffPicture;
  soundItem->setNormalImage(gv::Sprite::create(picture));
  soundItem->setPressedImage(gv::Sprite::create(picture));
}
