/*
 * Checks how the music and effect switches travel between the settings store, a Music object, the
 * audio engine and the sound button. The first tests write the store and then build a bare Music
 * on a probe screen, or schedule a delayed effect there; the later ones tap the button on the map
 * screen and read back the stored value, the engine's volume and the button's picture. Sounds are
 * counted in the host's trace, which keeps growing during a test, so several checks compare
 * against a count taken earlier.
 */
#include <string>

#include "GameFixture.h"
#include "base/StoredSettings.h"
#include "gv/menu/Menu.h"
#include "gv/menu/MenuItemImage.h"
#include "gv/node/Sprite.h"
#include "gv/service/AudioEngine.h"
#include "gv/service/FileUtils.h"
#include "gv/service/RecordingAudioBackend.h"
#include "screens/GamePlaySceneSelection.h"
#include "screens/MainMenu.h"

namespace gv::test {
namespace {

class MusicTest : public GameFixture {
 protected:
  // Read from the engine, not from Music's own flag, so a switch that changes only the flag fails
  // the test.
  float musicVolume() const { return Stage::get().audio().getBackgroundMusicVolume(); }
  static std::string buttonPicture(const Music& music) {
    return music.getSoundItem()->getNormalImage()->getTextureFile();
  }
};

TEST_F(MusicTest, ConstructionTakesTheStoredChoices) {
  struct Case {
    const char* name;
    bool soundState, effectState;
    float volume;
  };
  // The volume follows the music switch alone: with effects off it is still 1.
  const Case cases[] = {{"both on", true, true, 1.0f},
                        {"music off", false, true, 0.0f},
                        {"effects off", true, false, 1.0f}};
  launchProbe();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both choices must be stored before the Music below is built, as its construction is what
    // picks them up.
    store().setBool(stored::soundState.key, c.soundState);
    store().setBool(stored::effectState.key, c.effectState);
    Music music;
    EXPECT_EQ(music.isMusicOn(), c.soundState);
    EXPECT_EQ(music.areEffectsOn(), c.effectState);
    EXPECT_FLOAT_EQ(musicVolume(), c.volume);

    // The trace carries over from case to case: the count goes 0 to 1, 1 to 2, then stays at 2
    // with effects off.
    const size_t before = host->trace().count("effect");
    const unsigned id = music.playEffect("selection.mp3");
    EXPECT_EQ(id != 0, c.effectState);
    EXPECT_EQ(host->trace().count("effect") - before, c.effectState ? 1u : 0u);
  }
}

TEST_F(MusicTest, MusicOffKeepsTheTrackFromStartingButNotTheEffects) {
  launchProbe();
  store().setBool(stored::soundState.key, false);
  Music music;
  music.playbackGroundMusic("bg.mp3");
  EXPECT_EQ(host->trace().count("music"), 0u);
  EXPECT_NE(music.playEffect("selection.mp3"), 0u) << "effects follow their own switch";
}

TEST_F(MusicTest, DelayedEffectKeepsItsOwnName) {
  ProbeScreen* probe = launchProbe();
  {
    std::string name = "expressions/e";
    name += "3.mp3";
    probe->playEffectWithDelay(name, 0.5f, probe);
    // The string is overwritten and then destroyed before the half second is up, so the sound
    // plays correctly only if the delayed call holds its own copy of the name.
    name.assign("overwritten-and-gone.mp3");
  }
  const double asked = now();
  host->advance(1);
  const auto played = host->trace().find("effect");
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].name, "expressions/e3.mp3");
  EXPECT_NEAR(played[0].time - asked, 0.5, 1e-6);

  probe->playEffectWithDelay("selection.mp3", 0.5f, probe);
  probe->stopAllActions();  // the sound is lost with the layer's actions
  host->advance(1);
  // The one effect counted is the e3 sound from above; the cancelled one would have made it 2.
  EXPECT_EQ(host->trace().count("effect"), 1u);
}

TEST_F(MusicTest, SoundButtonTogglesTheMusicOnly) {
  launch("GamePlaySceneSelection");
  auto* map = screen<GamePlaySceneSelection>();
  ASSERT_NE(map, nullptr);
  ASSERT_NE(map->getSoundItem(), nullptr);
  EXPECT_EQ(buttonPicture(*map), "soundOn.png");
  host->step();

  tap({580, 60});
  // The fallback is true, so false can only come from a value the tap really stored.
  EXPECT_FALSE(store().getBool(stored::soundState.key, true));
  EXPECT_FALSE(map->isMusicOn());
  EXPECT_FLOAT_EQ(musicVolume(), 0.0f);
  EXPECT_EQ(buttonPicture(*map), "soundOff.png");
  EXPECT_EQ(map->getSoundItem()->getPressedImage()->getTextureFile(), "soundOff.png");
  EXPECT_EQ(host->audio().music(), Stage::get().files().fullPathForFilename("bg.mp3"))
      << "the track plays on, silent";

  // Taken after the map has started its track, so that only a start caused by the second tap would
  // show.
  const size_t musicStarts = host->trace().count("music");
  tap({580, 60});
  EXPECT_TRUE(store().getBool(stored::soundState.key));
  EXPECT_FLOAT_EQ(musicVolume(), 1.0f);
  EXPECT_EQ(buttonPicture(*map), "soundOn.png");
  EXPECT_EQ(host->trace().count("music"), musicStarts) << "switching on only raises the volume";
}

TEST_F(MusicTest, SoundButtonIsDeadWhileSceneInputIsClosed) {
  launch("GamePlaySceneSelection");
  auto* map = screen<GamePlaySceneSelection>();
  host->step();
  // The same tap switches the music off in the test above; here the stored value, flag, picture
  // and volume must all stay as they were.
  Animations::disableSceneTouch();
  tap({580, 60});
  EXPECT_TRUE(store().getBool(stored::soundState.key));
  EXPECT_TRUE(map->isMusicOn());
  EXPECT_EQ(buttonPicture(*map), "soundOn.png");
  EXPECT_FLOAT_EQ(musicVolume(), 1.0f);
}

TEST_F(MusicTest, HiddenButtonIgnoresTaps) {
  launch("GamePlaySceneSelection");
  auto* map = screen<GamePlaySceneSelection>();
  host->step();
  map->hideSoundBtn();
  EXPECT_FALSE(map->getSoundMenu()->isVisible());
  tap({580, 60});
  EXPECT_TRUE(store().getBool(stored::soundState.key));
  map->showSoundBtn();
  // Same place as the ignored tap: that it works now shows the first one failed because the button
  // was hidden, not because it missed.
  tap({580, 60});
  EXPECT_FALSE(store().getBool(stored::soundState.key, true));
}

TEST_F(MusicTest, TheNextScreenShowsTheStoredChoice) {
  launch("GamePlaySceneSelection");
  host->step();
  tap({580, 60});  // sound off
  auto* first = screen<GamePlaySceneSelection>();
  ASSERT_NE(first, nullptr);
  tap({60, 60});  // home: the main menu
  host->step();
  ASSERT_TRUE(advanceUntilScene("MainMenu"));
  auto* next = screen<MainMenu>();
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(next->isMusicOn());
  EXPECT_EQ(buttonPicture(*next), "soundOff.png");
  EXPECT_FLOAT_EQ(musicVolume(), 0.0f);
  // The single start is the map's own, made before the tap switched the music off.
  EXPECT_EQ(host->trace().count("music"), 1u) << "the menu does not start the track with music off";
}

}  // namespace
}  // namespace gv::test
