/*
 * Runs the game on a headless host and checks how the splash screen starts, times its logo and
 * burst, and hands over to the main menu. Each test launches the application, moves time on in
 * frames, then reads the stored keys, the live nodes and the host's trace of timed events. One
 * test runs two hosts in turn over the same folder to see what a restart resets. The last one
 * launches from a resource folder with some files left out.
 */
#include <filesystem>
#include <set>
#include <string>

#include "GameFixture.h"
#include "TempFolder.h"
#include "base/StoredSettings.h"
#include "gv/particle/ParticleSystem.h"
#include "gv/scene/SceneFile.h"
#include "gv/timeline/Timeline.h"
#include "screens/Splash.h"

namespace gv::test {
namespace {

namespace fs = std::filesystem;

// One tick at 30 frames a second. Advancing 1.0 - kFrame stops 29 frames into a one-second wait,
// so the next step is the one that ends it.
constexpr double kFrame = 1.0 / 30;

using SplashTest = GameFixture;

// The promotion keys as a run of the feed leaves them: texts filled in, images downloaded.
void storeAnEarlierRunsPromotion(KeyValueStore& s) {
  for (const stored::TextSetting& text :
       {stored::rulesMetaResponce, stored::rulesExitMetaResponce, stored::exitImagePath,
        stored::adImagePath, stored::newImagePath}) {
    s.setString(text.key, "from the last run");
  }
  s.setBool(stored::laodingImages.key, false);
  for (const stored::BoolSetting& flag :
       {stored::downloadAdImageComplete, stored::downloadExitImageComplete,
        stored::downloadThumbImageComplete}) {
    s.setBool(flag.key, true);
  }
}

TEST_F(SplashTest, EveryStartResetsThePromotionKeysBeforeTheSplashShows) {
  const TempFolder folder("gv-splash-test");
  struct Case {
    const char* name;
    const char* startScreen;
  };
  const Case cases[] = {{"as a device starts", ""}, {"with the splash first", "Splash"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // This block is the earlier run. Leaving its scope destroys that host before the next one
      // opens the same folder.
      HostOptions earlier;
      earlier.writableFolder = folder.string();
      HeadlessHost previousRun(earlier);
      storeAnEarlierRunsPromotion(Stage::get().store());
    }
    HostOptions next;
    next.writableFolder = folder.string();
    host = std::make_unique<HeadlessHost>(next);
    ASSERT_EQ(store().getString(stored::adImagePath.key), "from the last run");
    application = createGameApplication(c.startScreen);
    ASSERT_TRUE(host->launch(*application));
    ASSERT_TRUE(advanceUntilScene("Splash", 1.0));
    host->step(2);  // the feed's answers come on the frames after its requests
    // The feed has answered by now (nothing serves it here); what counts is that every key
    // was reset before its first answer.
    const double feedAnswered = host->trace().timeOf("log", "Promotion");
    ASSERT_GE(feedAnswered, 0) << "the splash started the feed";
    // Finds the first write to a key in the trace. A key without a write gives a default event,
    // which fails the value checks instead of calling front() on an empty vector.
    auto firstWrite = [this](const char* key) {
      const std::vector<TraceEvent> writes = host->trace().find("store", key);
      return writes.empty() ? TraceEvent{} : writes.front();
    };
    for (const char* key :
         {stored::rulesMetaResponce.key, stored::rulesExitMetaResponce.key,
          stored::exitImagePath.key, stored::adImagePath.key, stored::newImagePath.key}) {
      EXPECT_EQ(firstWrite(key).value, "NULL") << key;
      EXPECT_LE(firstWrite(key).time, feedAnswered) << key;
      EXPECT_NE(store().getString(key), "from the last run") << key;
    }
    EXPECT_EQ(firstWrite(stored::laodingImages.key).value, "true");
    EXPECT_LE(firstWrite(stored::laodingImages.key).time, feedAnswered);
    for (const char* key :
         {stored::downloadAdImageComplete.key, stored::downloadExitImageComplete.key,
          stored::downloadThumbImageComplete.key}) {
      EXPECT_EQ(firstWrite(key).value, "false") << key;
      // The fallback is true, so a missing key fails as well as one left set.
      EXPECT_FALSE(store().getBool(key, true)) << key;
    }
    // make_unique builds the new host before the assignment destroys the old one, so without these
    // resets two hosts would exist at once in the next case.
    application.reset();
    host.reset();
  }
}

TEST_F(SplashTest, TheLogoWaitsForTheFadeThenPlaysWithTheJingleAndTheBurstASecondLater) {
  launch();
  // Steps by hand to stop on the frame the fade starts, when the scene already has its new name.
  // advanceUntilScene, used further down, runs on until the fade has ended.
  for (int frames = 0; sceneName() != "Splash" && frames < 30; ++frames) host->step();
  auto* splash = screen<Splash>();
  ASSERT_NE(splash, nullptr);
  ASSERT_TRUE(Stage::get().isInTransition());
  EXPECT_EQ(splash->getLogoTimeline()->getTarget(), splash->getLogo());
  EXPECT_FALSE(splash->getLogoTimeline()->isPlaying()) << "held on frame 0 during the fade";
  EXPECT_EQ(splash->getLogoTimeline()->getCurrentFrame(), 0);
  ASSERT_TRUE(advanceUntilScene("Splash", 1.0));
  const double fadedIn = now();
  EXPECT_TRUE(splash->getLogoTimeline()->isPlaying()) << "from the tick its fade ended";
  EXPECT_EQ(splash->getLogoTimeline()->getStartFrame(),
            splash->getLogoTimeline()->getAnimationInfo("timeLineSN")->startIndex);
  EXPECT_EQ(splash->getLogo()->getPosition(), Vec2(320, 480));

  ParticleSystem* podium = splash->getPodiumParticles();
  EXPECT_EQ(podium->getPosition(), Vec2(320, 430));
  host->advance(1.0 - kFrame);
  EXPECT_FALSE(podium->isActive());
  EXPECT_EQ(host->trace().count("effect", "allPubSounds/quill-works.mp3"), 0u);
  host->step();
  EXPECT_TRUE(podium->isActive());
  EXPECT_NEAR(host->trace().timeOf("effect", "allPubSounds/quill-works.mp3"), fadedIn + 1.0, 1e-6);
  host->advance(0.5);
  EXPECT_GT(podium->getParticleCount(), 0u) << "the burst shows";
}

TEST_F(SplashTest, LeavingHappensOnceWhoeverAsks) {
  launch("Splash");  // the first scene: built, entered and faded in at t = 0
  auto* splash = screen<Splash>();
  ASSERT_NE(splash, nullptr);
  host->advance(2.0);
  // Asked at 2 s, the change is due at 2 + 1 + 1/30 = 3.033 s. The second call must neither
  // restart that wait nor log again.
  splash->loadNextScene();
  const double asked = now();
  splash->loadNextScene();
  EXPECT_TRUE(splash->isLeaving());
  EXPECT_EQ(host->trace().count("log", "Splash"), 1u);
  host->advance(1.0 - kFrame);
  EXPECT_EQ(host->trace().count("scene"), 1u) << "the leaving wait is 1 s";
  ASSERT_TRUE(advanceUntilScene("MainMenu", 1.0));
  EXPECT_NEAR(host->trace().timeOf("scene", "MainMenu"), asked + 1.0 + kFrame, 1e-6);
  // Carries the clock past 5 s, when the splash's own timer is due, to show that it starts no
  // second change.
  host->advance(5.0);
  EXPECT_EQ(host->trace().count("log", "Splash"), 1u) << "the 5 s timer found it leaving";
  EXPECT_EQ(host->trace().count("scene"), 2u);
}

// The pack without the logo's scene file, the podium's particles and the jingle: links to
// everything else.
class SplashWithoutItsFilesTest : public GameFixture {
 protected:
  void SetUp() override {
    const fs::path pack = HeadlessHost::defaultResourceRoot();
    const std::set<std::string> left = {"scenes/splashPortQuill.csb",
                                        "misc/particles/onPodium.plist",
                                        "sounds/allPubSounds/quill-works.mp3"};
    for (const auto& entry : fs::recursive_directory_iterator(pack)) {
      const fs::path relative = fs::relative(entry.path(), pack);
      // Directories are made, not linked, since a link to a whole folder would bring the left-out
      // files back. The iterator reports a folder before its contents, so each link finds its
      // parent in place.
      if (entry.is_directory()) {
        fs::create_directories(root / relative);
      } else if (!left.contains(relative.string())) {
        fs::create_symlink(entry.path(), root / relative);
      }
    }
    // A logo scene still cached from an earlier test would hide that its file is missing.
    SceneFile::clearCache();
  }
  // Clears again once the base has torn the game down, so later tests do not get scenes cached
  // from this pack.
  void TearDown() override {
    GameFixture::TearDown();
    SceneFile::clearCache();
  }
  HostOptions options() override {
    HostOptions o = GameFixture::options();
    o.resourceRoot = root.string();
    return o;
  }
  TempFolder root{"gv-bare-pack"};
};

TEST_F(SplashWithoutItsFilesTest, TheTimersStillLeadToTheMainMenu) {
  launch();
  ASSERT_TRUE(advanceUntilScene("Splash", 1.0));
  EXPECT_GE(host->trace().count("log", "scene"), 1u) << "the logo's file is reported missing";
  ASSERT_TRUE(advanceUntilScene("MainMenu", 6.5));
  // The times of a full pack: the splash on tick 13 (0.433 s), 5 s of timer, 1 s of leaving, and
  // the change one tick later, at 6.467 s.
  EXPECT_NEAR(host->trace().timeOf("scene", "MainMenu"), 13 * kFrame + 6.0 + kFrame, 1e-6);
}

}  // namespace
}  // namespace gv::test
