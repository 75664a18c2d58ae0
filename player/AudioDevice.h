// The window run's sound: the mixer on the sound driver SDL picks (SDL_AUDIODRIVER chooses
// one). Where no device opens, the sound libraries' own complaints are held back and one
// line on standard error says the game plays silently.
#pragma once

#include <memory>

namespace gv {
class AudioBackend;
}

// Null when there is no device; the stage's silent backend stays then.
std::unique_ptr<gv::AudioBackend> openAudioDevice();
