/*
 * Holds the ten story scenes' settings as a compile-time table and finds a row by its scene
 * number. The rows name just the fields that differ from the defaults in SceneProfile, so a field
 * left out is a setting too. Nothing here changes at run time.
 */
#include "scenes/SceneProfile.h"

#include <array>

namespace {

constexpr gv::Vec2 kBottomRight{580, 60};
// Sits 80 to the left of the corner place, and the capture button another 80 further left, at 420.
// The hotel row keeps the same step with 580 and 500.
constexpr gv::Vec2 kNearTopRight{500, 900};
constexpr gv::Vec2 kTopRight{580, 900};
constexpr gv::Vec2 kBesideTheSoundButton{420, 900};

// These four leave eyeOffset at its default of 5. A scene that needs another reach spells the
// character out in its row, as the proposal does for the boy with 6 and the dress-up for the bride
// with 3.5.
constexpr CharacterProfile kBoy{"boy", "boy.csb"};
constexpr CharacterProfile kBride{"girl1", "girl1.csb"};
constexpr CharacterProfile kGirl2{"girl2", "girl2.csb"};
constexpr CharacterProfile kGirl3{"girl3", "girl3.csb"};

// The array takes its size from the rows, so a new one needs no count changed. Designated fields
// must keep the order of their declaration in SceneProfile. Characters fill their slots from the
// front, because characterCount() stops at the first null path. Scenes 6 to 8 leave out the story
// page and so are free play; scene 10 leaves out nextScene, which stays 0 and gives it no next
// button.
constexpr std::array kScenes = {
    SceneProfile{.number = 1,
                 .mainFile = "proposal.csb",
                 .characters = {{"boy", "boy.csb", 6}, kBride},
                 .soundButton = kBottomRight,
                 .nextScene = 2,
                 .storyPage = "book0.csb",
                 .levelPanel = true},
    SceneProfile{.number = 2,
                 .mainFile = "invitation.csb",
                 .characters = {{"girl1", "girl1.csb", 6},
                                {"girl2", "girl2.csb", 6},
                                {"girl3", "girl3.csb", 6}},
                 .soundButton = kBottomRight,
                 .nextScene = 3,
                 .storyPage = "book1.csb",
                 .levelPanel = true},
    SceneProfile{.number = 3,
                 .mainFile = "cleaning.csb",
                 .characters = {kBride},
                 .soundButton = kBottomRight,
                 .nextScene = 4,
                 .storyPage = "book2.csb",
                 .levelPanel = true},
    SceneProfile{.number = 4,
                 .mainFile = "spa.csb",
                 .characters = {kBride},
                 .soundButton = kNearTopRight,
                 .nextScene = 5,
                 .storyPage = "book3.csb",
                 .levelPanel = true},
    SceneProfile{.number = 5,
                 .mainFile = "manicure.csb",
                 .characters = {kBride},
                 .soundButton = kNearTopRight,
                 .nextScene = 6,
                 .storyPage = "book4.csb",
                 .levelPanel = true},
    SceneProfile{.number = 6,
                 .mainFile = "makeup.csb",
                 .characters = {kBride},
                 .soundButton = kNearTopRight,
                 .capture = CaptureUse::Screenshot,
                 .captureButton = kBesideTheSoundButton,
                 .nextScene = 7},
    SceneProfile{.number = 7,
                 .mainFile = "dressup.csb",
                 .characters = {{"girl1", "girl1.csb", 3.5f}},
                 .soundButton = kNearTopRight,
                 .capture = CaptureUse::Screenshot,
                 .captureButton = kBesideTheSoundButton,
                 .nextScene = 8},
    SceneProfile{.number = 8,
                 .mainFile = "party.csb",
                 .characters = {kBoy, kBride, kGirl2, kGirl3},
                 .soundButton = kNearTopRight,
                 .capture = CaptureUse::Screenshot,
                 .captureButton = kBesideTheSoundButton,
                 .nextScene = 9},
    SceneProfile{.number = 9,
                 .mainFile = "packing.csb",
                 .characters = {kBoy, kBride},
                 .soundButton = kBottomRight,
                 .nextScene = 10,
                 .storyPage = "book8.csb",
                 .levelPanel = true},
    // The hotel's story page leads on by the hotel's own rules, not to the panel.
    SceneProfile{.number = 10,
                 .mainFile = "hotel.csb",
                 .characters = {kBoy, kBride, {"ani3/boy", "boy.csb"}, {"ani3/girl1", "girl1.csb"}},
                 .soundButton = kTopRight,
                 .capture = CaptureUse::PhotoScene,
                 .captureButton = {500, 900},
                 .storyPage = "book9.csb"},
};

}  // namespace

// The pointer leads into the static table, so it stays valid for the whole run and must not be
// deleted.
const SceneProfile* findSceneProfile(int number) {
  for (const SceneProfile& profile : kScenes) {
    // Rows are matched by number, not by position, so their order is free but each number must be
    // unique.
    if (profile.number == number) return &profile;
  }
  return nullptr;
}
