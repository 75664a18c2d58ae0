// The sound component every screen carries twice (its own, as the second base of loadAd, and
// the toolkit's): effects, looping background music, the stored music choice and the sound
// on/off button. The button switches the music only; effects follow their own stored switch.
#pragma once

#include <string>

#include "gv/base/Geometry.h"

namespace gv {
class Menu;
class MenuItemImage;
class Node;
class Ref;
}  // namespace gv

class Music {
 public:
  static constexpr const char* kSoundOnPicture = "soundOn.png";
  static constexpr const char* kSoundOffPicture = "soundOff.png";
  static constexpr int kButtonZOrder = 2;

  // Reads "soundState" and "effectState" and sets the music volume from the first.
  Music();
  ~Music() = default;
  Music(const Music&) = delete;
  Music& operator=(const Music&) = delete;

  // The player's effect id, or 0 when effects are off (nothing plays then).
  unsigned playEffect(const std::string& name, bool loop = false);
  // Plays `name` after `delay` seconds as an action on `layer`; lost if the layer stops first.
  void playEffectWithDelay(const std::string& name, float delay, gv::Node* layer);
  void stopAllEffect();
  void playbackGroundMusic(const std::string& name);
  void setbackGroundMusicVolume(float volume);

  void addSoundButton(gv::Vec2 position, gv::Node* layer);
  void addSoundButton(float x, float y, gv::Node* layer);
  void showSoundBtn();
  void hideSoundBtn();
  void menuSoundCallback(gv::Ref* sender);
  // Dead while scene input ("touchState") is closed.
  void toggleSound();

  bool isMusicOn() const { return musicOn; }
  bool areEffectsOn() const { return effectsOn; }
  gv::MenuItemImage* getSoundItem() const { return soundItem; }
  gv::Menu* getSoundMenu() const { return soundMenu; }

 private:
  bool musicOn = false;
  bool effectsOn = false;
  // Both belong to the scene graph of the screen the button was added to.
  gv::MenuItemImage* soundItem = nullptr;
  gv::Menu* soundMenu = nullptr;
};
