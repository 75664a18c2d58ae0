/*
 * Checks what a launch sets up and in which order: the surface and view, the stored start values,
 * the first screen and the timed walk from policy screen to main menu. The tests launch the
 * application on a headless host, with or without a named start screen, and compare the stage, the
 * store and the trace with fixed expectations. Two of them also cover what must outlast the
 * launch: a store kept from an earlier run is overwritten, while a trip to the background changes
 * nothing.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "TempFolder.h"
#include "base/StoredSettings.h"
#include "gv/service/AudioEngine.h"
#include "gv/service/FileUtils.h"
#include "gv/stage/View.h"

namespace gv::test {
namespace {

using StartUpTest = GameFixture;

TEST_F(StartUpTest, LaunchSetsUpTheSurfaceAndTheStage) {
  launch();
  Stage& stage = Stage::get();
  const SurfaceAttributes& surface = stage.getSurfaceAttributes();
  EXPECT_EQ(surface.red, 8);
  EXPECT_EQ(surface.green, 8);
  EXPECT_EQ(surface.blue, 8);
  EXPECT_EQ(surface.alpha, 8);
  EXPECT_EQ(surface.depth, 24);
  EXPECT_EQ(surface.stencil, 8);
  EXPECT_DOUBLE_EQ(stage.getFrameInterval(), 1.0 / 30);
  EXPECT_EQ(stage.getView()->getDesignResolution(), Size(640, 960));
  EXPECT_EQ(stage.getView()->getResolutionPolicy(), ResolutionPolicy::ExactFit);
  EXPECT_EQ(stage.getView()->getName(), "headless") << "an existing view keeps its name";
  const std::vector<std::string> expected{"", "Armatures/", "misc/", "scenes/", "sounds/"};
  EXPECT_EQ(stage.files().getSearchPaths(), expected);
}

TEST_F(StartUpTest, LaunchWithoutAViewCreatesOneNamedThisGame) {
  // Built by hand rather than through launch(), because the view has to be taken away after the
  // host exists and before the application starts on it.
  host = std::make_unique<HeadlessHost>(options());
  Stage::get().setView(nullptr);
  application = createGameApplication();
  ASSERT_TRUE(host->launch(*application));
  ASSERT_NE(Stage::get().getView(), nullptr);
  EXPECT_EQ(Stage::get().getView()->getName(), "thisGame");
}

// A start as on the device, on the engine's timing rule at 30 frames a second: the policy
// screen's 0.4 s wait asks for the splash on tick 12 and the fade starts on tick 13; the
// splash's 5 s timer counts from there (its logo starts running its actions as the fade
// begins), its leaving wait adds 1 s, and the change to the main menu starts on the tick
// after the request and ends on its 15th tick.
TEST_F(StartUpTest, PolicySplashAndMainMenuFollowOnTheirTimers) {
  // In numbers: the splash comes at 0.433 s, the menu is asked for at 6.433 s, its fade starts at
  // 6.467 s and ends at 6.933 s. The fade adds 14 frames, not 15, because its first tick is the
  // one it starts on.
  const double frame = 1.0 / 30;
  const double splashIn = 13 * frame;
  const double menuAsked = splashIn + 5.0 + 1.0;
  const double menuIn = menuAsked + frame;
  const double menuSettled = menuIn + 14 * frame;

  launch();
  EXPECT_EQ(sceneName(), "Policy");
  EXPECT_FALSE(Stage::get().isInTransition()) << "the first scene runs without a fade";
  EXPECT_EQ(Stage::get().getRunningScene()->getChildren().front()->getChildrenCount(), 0u)
      << "the policy screen shows nothing";
  tap({320, 480});  // neither screen takes input: the trace below has nothing of these taps
  ASSERT_TRUE(advanceUntilScene("Splash", 1.0)) << "the splash follows within a second";
  // The schedule is kept in absolute times, so now() is taken off to get the length to advance.
  host->advance(3.0 - now());
  tap({320, 480});
  host->advance(menuSettled - frame - now());
  EXPECT_TRUE(Stage::get().isInTransition()) << "one frame before the fade's end";
  host->step();
  EXPECT_FALSE(Stage::get().isInTransition());
  EXPECT_EQ(sceneName(), "MainMenu");
  EXPECT_NEAR(now(), menuSettled, 1e-6);

  struct Expected {
    const char* kind;
    const char* name;
    double time;
  };
  // The jingle counts from the end of the splash's fade: 0.433 + 14/30 + 1 = 1.9 s. The menu's
  // music and welcome start with its fade, not after it.
  const Expected expected[] = {
      {"scene", "Policy", 0},
      {"scene", "Splash", splashIn},
      {"effect", "allPubSounds/quill-works.mp3", splashIn + 14 * frame + 1.0},
      {"log", "Splash", splashIn + 5.0},
      {"scene", "MainMenu", menuIn},
      {"music", "bg.mp3", menuIn},
      {"effect", "sounds/welcome1.mp3", menuIn},
  };
  std::vector<TraceEvent> seen;
  for (const TraceEvent& e : host->trace().events()) {
    // The feed's own lines depend on the network; the splash's line is the one timed here.
    const bool splashLine = e.kind == "log" && e.name == "Splash";
    if (e.kind == "scene" || e.kind == "effect" || e.kind == "music" || splashLine) {
      seen.push_back(e);
    }
  }
  // An extra sound or scene, such as one set off by the taps, fails here. Equal sizes also keep
  // the indexing below in range.
  ASSERT_EQ(seen.size(), std::size(expected));
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(seen[i].kind, expected[i].kind);
    EXPECT_EQ(seen[i].name, expected[i].name);
    EXPECT_NEAR(seen[i].time, expected[i].time, 1e-6);
  }
  EXPECT_EQ(host->trace().find("log", "Splash")[0].value, "load next scene crash");
}

TEST_F(StartUpTest, ARestartWritesTheStartValuesWhateverWasStored) {
  const TempFolder folder("gv-startup-test");
  struct Case {
    const char* name;
    const char* startScreen;
    const char* nextScreen;  // the first screen built after the start values were written
  };
  const Case cases[] = {
      {"as a device starts", "", "Splash"},
      {"with a start screen", "GamePlaySceneSelection", "GamePlaySceneSelection"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      HostOptions earlier;
      earlier.writableFolder = folder.string();
      HeadlessHost previousRun(earlier);
      KeyValueStore& s = Stage::get().store();
      // Each value differs from the start value expected further down, so a key the launch fails
      // to write shows up.
      s.setBool(stored::soundState.key, false);
      s.setBool(stored::effectState.key, false);
      s.setBool(stored::touchState.key, false);
      s.setBool(stored::bannerAllowed.key, true);
      s.setInt(stored::useCase.key, 3);
      s.setInt(stored::adData.key, 96);
    }
    HostOptions next;
    next.writableFolder = folder.string();
    host = std::make_unique<HeadlessHost>(next);
    // The fallback is true, so a false can come from the earlier run's file alone.
    ASSERT_FALSE(store().getBool(stored::soundState.key, true)) << "the store outlived the run";
    application = createGameApplication(c.startScreen);
    ASSERT_TRUE(host->launch(*application));
    host->step();
    EXPECT_TRUE(store().getBool(stored::soundState.key));
    EXPECT_TRUE(store().getBool(stored::effectState.key));
    EXPECT_TRUE(store().getBool(stored::touchState.key));
    EXPECT_FALSE(store().getBool(stored::bannerAllowed.key, true));
    EXPECT_FALSE(store().getBool(stored::scaleY.key, true));
    // With -1 as the fallback, a 0 means the key was really written.
    EXPECT_EQ(store().getInt(stored::adData.key, -1), 0);
    EXPECT_EQ(store().getInt(stored::useCase.key), 2);
    EXPECT_EQ(store().getInt(stored::load.key), 5);
    EXPECT_EQ(store().getInt(stored::show.key), 0 + 1);
    // The policy screen's own sound objects were built before it wrote the start values, so
    // the music comes back with the next screen.
    ASSERT_TRUE(advanceUntilScene(c.nextScreen));
    EXPECT_FLOAT_EQ(Stage::get().audio().getBackgroundMusicVolume(), 1.0f);
    // The old game and host must be gone before the next case opens the same folder with a host of
    // its own.
    application.reset();
    host.reset();
  }
}

TEST_F(StartUpTest, StartValuesAreWrittenInTheirOrderBeforeTheFirstScreen) {
  launch("GamePlaySceneSelection");
  std::vector<std::string> writes;
  for (const TraceEvent& e : host->trace().find("store")) writes.push_back(e.name);
  const std::vector<std::string> expected{"scaleY",      "adData",     "soundState",
                                          "effectState", "touchState", "bannerAllowed",
                                          "useCase",     "load",       "show"};
  // Keeps begin() + 9 below from running past the end. Writes after the ninth are left open, since
  // the screen may store values of its own.
  ASSERT_GE(writes.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(writes.begin(), writes.begin() + 9), expected);
  EXPECT_EQ(sceneName(), "GamePlaySceneSelection");
  EXPECT_FALSE(Stage::get().isInTransition());
}

TEST_F(StartUpTest, AnUnknownStartScreenFallsBackToThePolicyScreen) {
  launch("NoSuchScreen");
  EXPECT_EQ(sceneName(), "Policy");
  // The unknown name costs one log line, not the launch.
  EXPECT_EQ(host->trace().count("log", "AppDelegate"), 1u);
}

TEST_F(StartUpTest, ScreenNamesListTheScreensThatExist) {
  const std::vector<std::string> names = gameScreenNames();
  for (const char* name : {"Policy", "Splash", "MainMenu", "GamePlaySceneSelection"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
  // Launches every listed name. One that the game could not build would fall back to the policy
  // screen, as in the test above, and fail the comparison of names.
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    launch(name);
    EXPECT_EQ(sceneName(), name);
    application.reset();
    host.reset();
  }
}

TEST_F(StartUpTest, BackgroundAndForegroundOnlyStopAndRestartTheFrameLoop) {
  launch("GamePlaySceneSelection");
  host->advance(3);
  // Sound off is the opposite of the start value, so a return to the foreground that wrote the
  // start values again would be caught by the checks at the end.
  tap({580, 60});  // sound off
  ASSERT_FALSE(store().getBool(stored::soundState.key, true));
  const size_t eventsBefore = host->trace().events().size();
  const double timeBefore = now();

  host->background();
  EXPECT_FALSE(Stage::get().isLoopRunning());
  host->advance(5);
  EXPECT_DOUBLE_EQ(now(), timeBefore) << "nothing moves while in the background";
  host->foreground();
  EXPECT_TRUE(Stage::get().isLoopRunning());
  // Compared before time moves again, so any new event would have to come from the background and
  // foreground calls themselves.
  EXPECT_EQ(host->trace().events().size(), eventsBefore) << "no sound, store or scene calls";
  host->advance(1);
  EXPECT_GT(now(), timeBefore);
  EXPECT_FALSE(store().getBool(stored::soundState.key, true));
  EXPECT_FLOAT_EQ(Stage::get().audio().getBackgroundMusicVolume(), 0.0f);
}

}  // namespace
}  // namespace gv::test
