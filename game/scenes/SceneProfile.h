// The per-scene values of the ten story scenes' common frame, one row a scene: the scene
// file and its panels, the characters and how far their eyes follow the finger, where the
// sound and capture buttons sit, where next leads and how the scene ends. GameSceneFrame reads its
// scene's row; the scene's own rules stay in its class.
#pragma once

#include <span>

#include "gv/base/Geometry.h"

struct CharacterProfile {
  const char* path = nullptr;     // below the scene root: "boy", or "ani3/boy" inside a group
  const char* rigFile = nullptr;  // the rig's timeline ("wave", "idle", ...)
  float eyeOffset = 5;            // iMover's maxOffset for the rig's eyes
};

enum class CaptureUse {
  None,        // the capture button is made but never shown
  Screenshot,  // the scene saves a picture of itself
  PhotoScene,  // the button opens the photo scene
};

struct SceneProfile {
  static constexpr int kMaxCharacters = 4;

  int number = 0;  // 1 to 10, the story order
  const char* mainFile = nullptr;
  // The scene's panels: the groups "ani<firstPanel>", "ani<firstPanel + 1>", ... of the
  // scene file, each run by the timeline of its own file, given here in that order.
  std::span<const char* const> panelFiles{};
  int firstPanel = 0;
  CharacterProfile characters[kMaxCharacters] = {};
  gv::Vec2 soundButton{};
  CaptureUse capture = CaptureUse::None;
  gv::Vec2 captureButton{};
  int nextScene = 0;                // the scene the next button starts; 0: no next button
  const char* storyPage = nullptr;  // shown when the last task is done; null for free play
  bool levelPanel = false;          // the level panel follows the story page

  constexpr int characterCount() const {
    int count = 0;
    while (count < kMaxCharacters && characters[count].path != nullptr) ++count;
    return count;
  }
};

// The row of story scene `number`, or null outside 1 to 10.
const SceneProfile* findSceneProfile(int number);
