// The real mixer backend on SDL's dummy audio driver: it mixes in real time with no sound
// card, so a short sound really ends and a looping one really keeps going.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "SceneFixture.h"
#include "gv/audio/MixerAudioBackend.h"
#include "gv/service/AudioEngine.h"

namespace gv::test {
namespace {

// Short enough for a test to wait through several rounds of the sound.
constexpr double kShortSeconds = 0.05;

// A mono 16-bit tone, written with SDL's own little-endian writers.
void writeWav(const std::string& path, double seconds) {
  constexpr int kRate = 22050;
  SDL_RWops* out = SDL_RWFromFile(path.c_str(), "wb");
  ASSERT_NE(out, nullptr) << SDL_GetError();
  // The fraction is dropped: 0.05 s at 22050 Hz is 1102.5, so 1102 samples and 2204 data bytes.
  const auto samples = Uint32(seconds * kRate);
  const Uint32 dataBytes = samples * 2;
  SDL_RWwrite(out, "RIFF", 1, 4);
  // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of format chunk, 8 of data header,
  // then the samples.
  SDL_WriteLE32(out, 36 + dataBytes);
  SDL_RWwrite(out, "WAVEfmt ", 1, 8);
  SDL_WriteLE32(out, 16);
  SDL_WriteLE16(out, 1);  // PCM
  SDL_WriteLE16(out, 1);  // mono
  SDL_WriteLE32(out, kRate);
  // Bytes per second, at two bytes for each mono sample; the next two values are the bytes per
  // sample frame and the bits per sample.
  SDL_WriteLE32(out, kRate * 2);
  SDL_WriteLE16(out, 2);
  SDL_WriteLE16(out, 16);
  SDL_RWwrite(out, "data", 1, 4);
  SDL_WriteLE32(out, dataBytes);
  for (Uint32 i = 0; i < samples; ++i) {
    const double phase = 2 * std::numbers::pi * 440 * i / kRate;
    // Goes through Sint16 first, because converting a negative double straight to an unsigned type
    // is undefined. The peak of 8000 stays well within 16 bits.
    SDL_WriteLE16(out, Uint16(Sint16(8000 * std::sin(phase))));
  }
  SDL_RWclose(out);
}

class MixerAudioBackendTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    // Must come before the backend opens the audio device. The final 0 keeps a driver already
    // chosen in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Starts with two channels, so that a test can fill them all with two looping sounds.
    auto backend = std::make_unique<MixerAudioBackend>(2);
    // Taken before the move below empties `backend`; the tests use it to look at the mixer behind
    // the engine.
    mixer = backend.get();
    ASSERT_TRUE(mixer->isOpen());
    audio().setBackend(std::move(backend));
    shortTone = host->writableFolder() + "short.wav";
    longTone = host->writableFolder() + "long.wav";
    writeWav(shortTone, kShortSeconds);
    writeWav(longTone, 0.5);
  }

  AudioEngine& audio() { return Stage::get().audio(); }

  // Waits in real time, as the mixer plays in real time; false if `done` never came true.
  static bool within(double seconds, const std::function<bool()>& done) {
    const Uint64 end = SDL_GetTicks64() + Uint64(seconds * 1000);
    // The condition is tested before the clock, so one that already holds succeeds even with no
    // time left.
    while (!done()) {
      if (SDL_GetTicks64() > end) return false;
      SDL_Delay(5);
    }
    return true;
  }

  MixerAudioBackend* mixer = nullptr;
  std::string shortTone;
  std::string longTone;
};

// The one-shot uses the long tone, so that it is still playing when the first checks run, and the
// loop uses the short one, so that it soon passes its end.
TEST_F(MixerAudioBackendTest, EffectsPlayOnceOrLoopUntilStopped) {
  const unsigned once = audio().playEffect(longTone);
  const unsigned looping = audio().playEffect(shortTone, true);
  EXPECT_TRUE(mixer->isEffectPlaying(once));
  EXPECT_TRUE(mixer->isEffectPlaying(looping));
  EXPECT_TRUE(within(3, [&] { return !mixer->isEffectPlaying(once); })) << "a one-shot ends";
  // Three lengths of the short tone, 150 ms, after which a sound that did not loop would have
  // ended.
  SDL_Delay(Uint32(kShortSeconds * 3000));
  EXPECT_TRUE(mixer->isEffectPlaying(looping)) << "a loop goes round";
  audio().stopEffect(looping);
  EXPECT_FALSE(mixer->isEffectPlaying(looping));
  audio().playEffect(shortTone);
  // Three plays of two files leave two cached effects, so the last play reused the first decoding.
  EXPECT_EQ(mixer->cachedEffectCount(), 2u) << "each file decoded once";
}

// The id of a play must stay tied to that play, not to its channel: stopping an ended one leaves
// the channel's new sound alone.
TEST_F(MixerAudioBackendTest, AFinishedPlayCannotStopTheNextSoundOnItsChannel) {
  const unsigned finished = audio().playEffect(shortTone);
  ASSERT_TRUE(within(3, [&] { return !mixer->isEffectPlaying(finished); }));
  // Two loops fill both starting channels, so one of them must have taken the channel that the
  // finished sound used.
  const unsigned a = audio().playEffect(longTone, true);
  const unsigned b = audio().playEffect(longTone, true);
  audio().stopEffect(finished);
  EXPECT_TRUE(mixer->isEffectPlaying(a));
  EXPECT_TRUE(mixer->isEffectPlaying(b));
  // Two channels are busy: a third sound gets a channel of its own.
  const unsigned c = audio().playEffect(longTone, true);
  EXPECT_TRUE(mixer->isEffectPlaying(c));
  EXPECT_GE(mixer->channelCount(), 3);
  audio().stopAllEffects();
  for (unsigned id : {a, b, c}) EXPECT_FALSE(mixer->isEffectPlaying(id)) << id;
}

TEST_F(MixerAudioBackendTest, MusicLoopsAndKeepsPlayingAtVolumeZero) {
  audio().playBackgroundMusic(shortTone, true);
  EXPECT_TRUE(mixer->isMusicPlaying());
  SDL_Delay(Uint32(kShortSeconds * 3000));
  EXPECT_TRUE(mixer->isMusicPlaying()) << "the music loops";
  // Volume zero must mute without stopping, so that raising it again finds the music still going.
  audio().setBackgroundMusicVolume(0);
  EXPECT_FLOAT_EQ(mixer->getMusicVolume(), 0);
  EXPECT_TRUE(mixer->isMusicPlaying());
  audio().setBackgroundMusicVolume(1);
  EXPECT_FLOAT_EQ(mixer->getMusicVolume(), 1);
  // A new track replaces the old, and the volume chosen before still holds.
  audio().setBackgroundMusicVolume(0.5f);
  audio().playBackgroundMusic(longTone, true);
  EXPECT_TRUE(mixer->isMusicPlaying());
  // Allows for a mixer that keeps volume in whole steps rather than as a float.
  EXPECT_NEAR(mixer->getMusicVolume(), 0.5f, 0.01f);
  audio().stopBackgroundMusic();
  EXPECT_FALSE(mixer->isMusicPlaying());
}

TEST_F(MixerAudioBackendTest, BadFilesAreLoggedOnceByNameAndStaySilent) {
  const std::string garbage = host->writableFolder() + "garbage.wav";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // file is played.
  std::ofstream(garbage) << "this is not a sound file";
  struct Case {
    const char* name;
    std::string file;
    bool music;
  };
  // The same garbage file comes first as an effect and then as music, and each use must log its
  // own line.
  const Case cases[] = {
      {"undecodable effect", garbage, false},
      {"undecodable music", garbage, true},
      {"missing effect", "missing-effect.wav", false},
      {"missing music", "missing-music.wav", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the lines of the previous row, so that the count below belongs to this one.
    host->trace().clear();
    // Three tries must still leave a single log line, so a bad file played often does not flood
    // the log.
    for (int i = 0; i < 3; ++i) {
      if (c.music) {
        audio().playBackgroundMusic(c.file, true);
        EXPECT_FALSE(mixer->isMusicPlaying());
      } else {
        EXPECT_FALSE(mixer->isEffectPlaying(audio().playEffect(c.file)));
      }
    }
    const auto lines = host->trace().find("log", "audio");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].value.find(c.file), std::string::npos) << lines[0].value;
  }
}

TEST_F(MixerAudioBackendTest, PlaysTheGeneratedPlaceholderSounds) {
  const std::string placeholder = host->resourceRoot() + "/sounds/selection.mp3";
  // The sound comes from an asset pack that may not be there, which is a skip and not a failure.
  if (!std::filesystem::exists(placeholder)) GTEST_SKIP() << "no asset pack at " << placeholder;
  host->trace().clear();
  const unsigned id = audio().playEffect(placeholder, true);
  EXPECT_TRUE(mixer->isEffectPlaying(id));
  audio().playBackgroundMusic(placeholder, true);
  EXPECT_TRUE(mixer->isMusicPlaying());
  // Nothing at all may be logged, as a file that fails to decode would leave a line.
  EXPECT_EQ(host->trace().count("log"), 0u);
}

}  // namespace
}  // namespace gv::test
