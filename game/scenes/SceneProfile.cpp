#include "scenes/SceneProfile.h"

#include <array>

namespace {

constexpr gv::Vec2 kBottomRight{580, 60};
constexpr gv::Vec2 kNearTopRight{500, 900};
constexpr gv::Vec2 kTopRight{580, 900};
constexpr gv::Vec2 kNoButton{0, 0};

constexpr CharacterProfile kBoy{"boy", "boy.csb", 5};
constexpr CharacterProfile kBride{"girl1", "girl1.csb", 5};
constexpr CharacterProfile kGirl2{"girl2", "girl2.csb", 5};
constexpr CharacterProfile kGirl3{"girl3", "girl3.csb", 5};

// One row a scene: number, main file, characters (scene path, rig, eye offset), sound
// button, capture button, next scene (0: none), story page, level panel after it.
// clang-format off
constexpr std::array kScenes = {
    SceneProfile{1, "proposal.csb", {{"boy", "boy.csb", 6}, kBride}, 2,
              kBottomRight, CaptureUse::None, kNoButton, 2, "book0.csb", true},
    SceneProfile{2, "invitation.csb",
              {{"girl1", "girl1.csb", 6}, {"girl2", "girl2.csb", 6}, {"girl3", "girl3.csb", 6}}, 3,
              kBottomRight, CaptureUse::None, kNoButton, 3, "book1.csb", true},
    SceneProfile{3, "cleaning.csb", {kBride}, 1,
              kBottomRight, CaptureUse::None, kNoButton, 4, "book2.csb", true},
    SceneProfile{4, "spa.csb", {kBride}, 1,
              kNearTopRight, CaptureUse::None, kNoButton, 5, "book3.csb", true},
    SceneProfile{5, "manicure.csb", {kBride}, 1,
              kNearTopRight, CaptureUse::None, kNoButton, 6, "book4.csb", true},
    SceneProfile{6, "makeup.csb", {kBride}, 1,
              kNearTopRight, CaptureUse::Screenshot, {420, 900}, 7, nullptr, false},
    SceneProfile{7, "dressup.csb", {{"girl1", "girl1.csb", 3.5f}}, 1,
              kNearTopRight, CaptureUse::Screenshot, {420, 900}, 8, nullptr, false},
    SceneProfile{8, "party.csb", {kBoy, kBride, kGirl2, kGirl3}, 4,
              kNearTopRight, CaptureUse::Screenshot, {420, 900}, 9, nullptr, false},
    SceneProfile{9, "packing.csb", {kBoy, kBride}, 2,
              kBottomRight, CaptureUse::None, kNoButton, 10, "book8.csb", true},
    // The hotel's story page leads on by the hotel's own rules, not to the panel.
    SceneProfile{10, "hotel.csb",
              {kBoy, kBride, {"ani3/boy", "boy.csb", 5}, {"ani3/girl1", "girl1.csb", 5}}, 4,
              kTopRight, CaptureUse::PhotoScene, {500, 900}, 0, "book9.csb", false},
};
// clang-format on

}  // namespace

const SceneProfile* findSceneProfile(int number) {
  for (const SceneProfile& profile : kScenes) {
    if (profile.number == number) return &profile;
  }
  return nullptr;
}
