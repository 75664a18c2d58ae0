#include "gv/audio/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "gv/base/LoadedLibrary.h"
#include "gv/service/Log.h"

namespace gv {

namespace {

constexpr int kMaxChannels = 64;
constexpr int kSampleRate = 44100;
constexpr int kChunkBytes = 1024;

// The mixer's calls this backend makes. With GV_LOAD_ON_USE the library is opened when the
// first backend is made, so a run that never opens a sound device never loads it (nor the
// many decoders it brings); otherwise they are the linked functions.
struct Mixer {
  decltype(&Mix_Init) Init;
  decltype(&Mix_OpenAudio) OpenAudio;
  decltype(&Mix_AllocateChannels) AllocateChannels;
  decltype(&Mix_HaltChannel) HaltChannel;
  decltype(&Mix_HaltMusic) HaltMusic;
  decltype(&Mix_CloseAudio) CloseAudio;
  decltype(&Mix_Quit) Quit;
  decltype(&Mix_LoadWAV_RW) LoadWAV_RW;
  decltype(&Mix_FreeChunk) FreeChunk;
  decltype(&Mix_FreeMusic) FreeMusic;
  decltype(&Mix_Playing) Playing;
  decltype(&Mix_Volume) Volume;
  decltype(&Mix_SetPanning) SetPanning;
  decltype(&Mix_PlayChannelTimed) PlayChannelTimed;
  decltype(&Mix_LoadMUS) LoadMUS;
  decltype(&Mix_PlayMusic) PlayMusic;
  decltype(&Mix_VolumeMusic) VolumeMusic;
  decltype(&Mix_PlayingMusic) PlayingMusic;
};

// Null, with the reason in `why`, when the library or one of its calls is missing.
const Mixer* mixerCalls(std::string& why) {
#if GV_LOAD_ON_USE
  static LoadedLibrary library("libSDL2_mixer-2.0.so.0");
#define GV_MIXER_CALL(name) library.function<decltype(&Mix_##name)>("Mix_" #name)
#else
#define GV_MIXER_CALL(name) &Mix_##name
#endif
  static const Mixer calls{
      GV_MIXER_CALL(Init),        GV_MIXER_CALL(OpenAudio),        GV_MIXER_CALL(AllocateChannels),
      GV_MIXER_CALL(HaltChannel), GV_MIXER_CALL(HaltMusic),        GV_MIXER_CALL(CloseAudio),
      GV_MIXER_CALL(Quit),        GV_MIXER_CALL(LoadWAV_RW),       GV_MIXER_CALL(FreeChunk),
      GV_MIXER_CALL(FreeMusic),   GV_MIXER_CALL(Playing),          GV_MIXER_CALL(Volume),
      GV_MIXER_CALL(SetPanning),  GV_MIXER_CALL(PlayChannelTimed), GV_MIXER_CALL(LoadMUS),
      GV_MIXER_CALL(PlayMusic),   GV_MIXER_CALL(VolumeMusic),      GV_MIXER_CALL(PlayingMusic)};
#undef GV_MIXER_CALL
  static const bool whole = calls.Init && calls.OpenAudio && calls.AllocateChannels &&
                            calls.HaltChannel && calls.HaltMusic && calls.CloseAudio &&
                            calls.Quit && calls.LoadWAV_RW && calls.FreeChunk && calls.FreeMusic &&
                            calls.Playing && calls.Volume && calls.SetPanning &&
                            calls.PlayChannelTimed && calls.LoadMUS && calls.PlayMusic &&
                            calls.VolumeMusic && calls.PlayingMusic;
#if GV_LOAD_ON_USE
  if (!whole) why = library.error();
#else
  (void)why;
#endif
  return whole ? &calls : nullptr;
}

const Mixer& mix() {
  std::string ignored;
  return *mixerCalls(ignored);  // only reached once a backend has opened with every call
}

int mixerLevel(float unit) {
  return int(std::lround(std::clamp(unit, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

void MixerAudioBackend::ChunkDeleter::operator()(Mix_Chunk* chunk) const { mix().FreeChunk(chunk); }
void MixerAudioBackend::MusicDeleter::operator()(_Mix_Music* music) const {
  mix().FreeMusic(music);
}

MixerAudioBackend::MixerAudioBackend(int channels) {
  std::string why;
  if (mixerCalls(why) == nullptr) {
    log("audio", "no mixer: %s", why.c_str());
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log("audio", "no audio: %s", SDL_GetError());
    return;
  }
  audioStarted_ = true;
  mix().Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  if (mix().OpenAudio(kSampleRate, MIX_DEFAULT_FORMAT, 2, kChunkBytes) != 0) {
    log("audio", "cannot open the audio device: %s", SDL_GetError());
    return;
  }
  open_ = true;
  const int allocated = mix().AllocateChannels(std::clamp(channels, 1, kMaxChannels));
  channelOwner_.assign(size_t(allocated), 0);
}

MixerAudioBackend::~MixerAudioBackend() {
  if (open_) {
    mix().HaltChannel(-1);
    mix().HaltMusic();
    // Chunks and music must go while the device they were converted for is still open.
    chunks_.clear();
    music_.reset();
    mix().CloseAudio();
  }
  if (audioStarted_) {
    mix().Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

Mix_Chunk* MixerAudioBackend::chunkFor(const std::string& path) {
  if (auto it = chunks_.find(path); it != chunks_.end()) return it->second.get();
  ChunkPtr chunk(mix().LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1));
  // Remembered even when null, so a bad file is reported once. The mixer's own message
  // does not say which file it was.
  if (!chunk) log("audio", "cannot decode sound %s: %s", path.c_str(), SDL_GetError());
  return chunks_.emplace(path, std::move(chunk)).first->second.get();
}

int MixerAudioBackend::freeChannel() {
  for (size_t channel = 0; channel < channelOwner_.size(); ++channel) {
    if (mix().Playing(int(channel)) == 0) return int(channel);
  }
  // Every channel busy: grow rather than cut off a sound that is still playing.
  const int count = int(channelOwner_.size());
  if (count >= kMaxChannels) return -1;
  const int grown = mix().AllocateChannels(std::min(count * 2, kMaxChannels));
  channelOwner_.resize(size_t(grown), 0);
  return grown > count ? count : -1;
}

void MixerAudioBackend::playEffect(unsigned id, const std::string& path, bool loop, float /*pitch*/,
                                   float pan, float gain) {
  // An empty path is a missing file, which the audio engine has already reported.
  if (!open_ || path.empty()) return;
  Mix_Chunk* chunk = chunkFor(path);
  if (chunk == nullptr) return;
  const int channel = freeChannel();
  if (channel < 0) return;
  mix().Volume(channel, mixerLevel(gain));
  const float side = std::clamp(pan, -1.0f, 1.0f);
  const auto left = Uint8(std::lround(255 * std::min(1.0f, 1 - side)));
  const auto right = Uint8(std::lround(255 * std::min(1.0f, 1 + side)));
  mix().SetPanning(channel, left, right);
  if (mix().PlayChannelTimed(channel, chunk, loop ? -1 : 0, -1) < 0) {
    log("audio", "cannot play %s: %s", path.c_str(), SDL_GetError());
    return;
  }
  channelOf_.erase(channelOwner_[size_t(channel)]);
  channelOwner_[size_t(channel)] = id;
  channelOf_[id] = channel;
}

void MixerAudioBackend::stopEffect(unsigned id) {
  auto it = channelOf_.find(id);
  if (it == channelOf_.end()) return;
  // The map only ever holds a channel's latest play, so a finished id never stops a newer one.
  mix().HaltChannel(it->second);
  channelOwner_[size_t(it->second)] = 0;
  channelOf_.erase(it);
}

void MixerAudioBackend::stopAllEffects() {
  if (!open_) return;
  mix().HaltChannel(-1);
  std::fill(channelOwner_.begin(), channelOwner_.end(), 0);
  channelOf_.clear();
}

void MixerAudioBackend::playMusic(const std::string& path, bool loop) {
  if (!open_) return;
  // A new track replaces the old one, even when the new one turns out to be silent.
  mix().HaltMusic();
  if (path.empty() || undecodableMusic_.count(path) != 0) {
    music_.reset();
    musicPath_.clear();
    return;
  }
  if (!music_ || musicPath_ != path) {
    music_.reset(mix().LoadMUS(path.c_str()));
    musicPath_ = music_ ? path : std::string();
    if (!music_) {
      undecodableMusic_.insert(path);
      log("audio", "cannot decode music %s: %s", path.c_str(), SDL_GetError());
      return;
    }
  }
  if (mix().PlayMusic(music_.get(), loop ? -1 : 1) != 0) {
    log("audio", "cannot play music %s: %s", path.c_str(), SDL_GetError());
    return;
  }
  mix().VolumeMusic(mixerLevel(musicVolume_));
}

void MixerAudioBackend::setMusicVolume(float volume) {
  musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
  // At volume 0 the track keeps running, so turning it back up resumes where it has got to.
  if (open_) mix().VolumeMusic(mixerLevel(musicVolume_));
}

void MixerAudioBackend::stopMusic() {
  if (!open_) return;
  mix().HaltMusic();
}

bool MixerAudioBackend::isEffectPlaying(unsigned id) const {
  auto it = channelOf_.find(id);
  return it != channelOf_.end() && mix().Playing(it->second) != 0;
}

bool MixerAudioBackend::isMusicPlaying() const { return open_ && mix().PlayingMusic() != 0; }

float MixerAudioBackend::getMusicVolume() const {
  return open_ ? float(mix().VolumeMusic(-1)) / MIX_MAX_VOLUME : musicVolume_;
}

}  // namespace gv
