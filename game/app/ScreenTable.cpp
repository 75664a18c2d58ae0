/*
 * Holds the fixed list of screens and answers lookups by name or story number with a linear scan.
 * Both lookups treat an entry without a factory as absent, so their callers can call createScene
 * on a non-null result. Starting a story scene and listing its pictures build on the lookup by
 * number, and an unknown number ends in a log line or an empty list.
 */
#include "base/ScreenTable.h"

#include <array>

#include "base/Animations.h"
#include "gv/scene/SceneFile.h"
#include "gv/service/Log.h"
#include "scenes/GamePlaySceneCleaning.h"
#include "scenes/GamePlaySceneDressup.h"
#include "scenes/GamePlaySceneHotel.h"
#include "scenes/GamePlaySceneInvitation.h"
#include "scenes/GamePlaySceneMakeup.h"
#include "scenes/GamePlaySceneManicure.h"
#include "scenes/GamePlayScenePacking.h"
#include "scenes/GamePlaySceneParty.h"
#include "scenes/GamePlaySceneProposal.h"
#include "scenes/GamePlaySceneSnapShot.h"
#include "scenes/GamePlaySceneSpa.h"
#include "scenes/SceneProfile.h"
#include "screens/GamePlaySceneSelection.h"
#include "screens/MainMenu.h"
#include "screens/Policy.h"
#include "screens/Splash.h"

namespace {

// Story scenes in their fixed order; each scene's issue fills in its factory.
constexpr std::array kScreens = {
    ScreenEntry{"Policy", 0, &Policy::createScene},
    ScreenEntry{"Splash", 0, &Splash::createScene},
    ScreenEntry{"MainMenu", 0, &MainMenu::createScene},
    ScreenEntry{"GamePlaySceneSelection", 0, &GamePlaySceneSelection::createScene},
    ScreenEntry{"GamePlaySceneProposal", 1, &GamePlaySceneProposal::createScene},
    ScreenEntry{"GamePlaySceneInvitation", 2, &GamePlaySceneInvitation::createScene},
    ScreenEntry{"GamePlaySceneCleaning", 3, &GamePlaySceneCleaning::createScene},
    ScreenEntry{"GamePlaySceneSpa", 4, &GamePlaySceneSpa::createScene},
    ScreenEntry{"GamePlaySceneManicure", 5, &GamePlaySceneManicure::createScene},
    ScreenEntry{"GamePlaySceneMakeup", 6, &GamePlaySceneMakeup::createScene},
    ScreenEntry{"GamePlaySceneDressup", 7, &GamePlaySceneDressup::createScene},
    ScreenEntry{"GamePlaySceneParty", 8, &GamePlaySceneParty::createScene},
    ScreenEntry{"GamePlayScenePacking", 9, &GamePlayScenePacking::createScene},
    ScreenEntry{"GamePlaySceneHotel", 10, &GamePlaySceneHotel::createScene},
    ScreenEntry{"GamePlaySceneSnapShot", 0, &GamePlaySceneSnapShot::createScene},
};

}  // namespace

// A view of constant data with static storage, so the span and the entry pointers from the lookups
// stay valid for the whole run.
std::span<const ScreenEntry> screenTable() { return kScreens; }

const ScreenEntry* findScreen(std::string_view className) {
  for (const ScreenEntry& entry : kScreens) {
    if (entry.createScene != nullptr && className == entry.className) return &entry;
  }
  return nullptr;
}

const ScreenEntry* findStoryScene(int sceneNumber) {
  // Screens outside the story carry number 0; without this check a request for 0 would return the
  // Policy entry, the first in the table.
  if (sceneNumber < 1) return nullptr;
  for (const ScreenEntry& entry : kScreens) {
    if (entry.createScene != nullptr && entry.sceneNumber == sceneNumber) return &entry;
  }
  return nullptr;
}

void runStoryScene(int n) {
  const ScreenEntry* entry = findStoryScene(n);
  // The running scene stays as it is when the number is unknown.
  if (entry == nullptr) {
    gv::log("LevelUp", "no story scene number %d", n);
    return;
  }
  Animations::runScene(entry->createScene());
}

std::vector<std::string> storyScenePictures(int n) {
  // The profile is read only for a number that findStoryScene can start; 0 or 11 gives an empty
  // list.
  const SceneProfile* profile = findStoryScene(n) != nullptr ? findSceneProfile(n) : nullptr;
  return profile != nullptr ? gv::SceneFile::pictures(profile->mainFile)
                            : std::vector<std::string>{};
}
