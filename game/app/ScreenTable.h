// The one table of the game's screens: every screen a run can start by class name, and the
// story scenes by number (1 to 10). A story scene whose class is not built yet has no
// factory, so starting it changes nothing, as for a number outside 1 to 10.
#pragma once

#include <span>
#include <string_view>

namespace gv {
class Scene;
}

struct ScreenEntry {
  const char* className;
  int sceneNumber;              // 1..10 for story scenes, 0 for the other screens
  gv::Scene* (*createScene)();  // null while the class does not exist yet
};

std::span<const ScreenEntry> screenTable();
// Null when no screen of that name or number exists.
const ScreenEntry* findScreen(std::string_view className);
const ScreenEntry* findStoryScene(int sceneNumber);
