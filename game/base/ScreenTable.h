// The one table of the game's screens: every screen a run can start by class name, and the
// story scenes by number (1 to 10). A story scene whose class is not built yet has no
// factory, so starting it changes nothing, as for a number outside 1 to 10.
//
// Declared on the bottom floor so that a screen or a scene leads to another by its name or
// number without including it; the rows are filled in by the app (app/ScreenTable.cpp), the
// one file that knows every screen's class.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// Starts story scene `n` with the 0.5 s fade; a number with no scene changes nothing but
// one log line.
void runStoryScene(int n);
// What story scene `n`'s own file shows: for the screen before it to prefetch. Empty for a
// scene that does not exist.
std::vector<std::string> storyScenePictures(int n);
