/*
 * Tries the mixer once and returns it if it opened; otherwise prints the reason and returns null.
 * A build without the mixer header goes straight to the message.
 */
#include "AudioDevice.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "gv/service/AudioEngine.h"
#if __has_include("gv/audio/MixerAudioBackend.h")
#include "gv/audio/MixerAudioBackend.h"
#define GV_HAS_MIXER 1
#endif

namespace {

// Points standard error at /dev/null while it lives: the sound libraries print a screen of
// lines on their way to failing, which would bury the one line that matters.
class MutedStderr {
 public:
  MutedStderr() {
    // Text already buffered must go out to the real standard error before the switch.
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int sink = open("/dev/null", O_WRONLY);
    // Without a saved copy the stream could not be restored, so it is then left alone.
    if (saved_ >= 0 && sink >= 0) dup2(sink, STDERR_FILENO);
    if (sink >= 0) close(sink);
  }
  ~MutedStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  MutedStderr(const MutedStderr&) = delete;
  MutedStderr& operator=(const MutedStderr&) = delete;

 private:
  int saved_ = -1;
};

void sayNoSound(std::string why) {
  if (const char* driver = SDL_getenv("SDL_AUDIODRIVER"))
    why = std::string("driver ") + driver + ": " + why;
  std::fprintf(stderr,
               "gv_player: no sound device (%s); playing silently. SDL_AUDIODRIVER chooses the "
               "sound driver, for example pulseaudio, pipewire or alsa.\n",
               why.c_str());
}

}  // namespace

std::unique_ptr<gv::AudioBackend> openAudioDevice() {
#ifdef GV_HAS_MIXER
  std::string why;
  {
    MutedStderr muted;
    auto mixer = std::make_unique<gv::MixerAudioBackend>();
    if (mixer->isOpen()) return mixer;
    // Copied while the mixer still exists, before its destructor can change SDL's error text. The
    // message waits for the end of this block, since it would otherwise go to /dev/null too.
    why = SDL_GetError();
  }
  sayNoSound(why.empty() ? "the driver gave no reason" : why);
  return nullptr;
#else
  sayNoSound("this build has no mixer");
  return nullptr;
#endif
}
