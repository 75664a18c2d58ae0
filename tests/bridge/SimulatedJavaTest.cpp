// The simulated Java side of the desktop player and the runner: its options, its answers
// and the gallery it saves into.
#include <filesystem>
#include <fstream>
#include <string>

#include "BridgeFixture.h"
#include "HeadlessRun.h"
#include "RunOptions.h"
#include "TempFolder.h"
#include "app/GameEntry.h"
#include "base/NDKHelper.h"
#include "base/StoredSettings.h"
#include "gv/render/DrawList.h"
#include "gv/service/AtomicFile.h"

namespace gv::test {
namespace {

namespace fs = std::filesystem;

// Each row is parsed into fresh options, so a row without a flag also pins that flag's default: no
// banner height, and an ad closing after 4.5. The word never empties the optional, which keeps it
// apart from a flag that was not given.
TEST(SimulatedJavaOptions, ReadFromTheCommandLine) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
    std::optional<int> banner;
    std::optional<double> close;
    std::string gallery;
  };
  const std::vector<Case> cases = {
      {{}, true, std::nullopt, 4.5, ""},
      {{"--banner-height", "96"}, true, 96, 4.5, ""},
      {{"--ad-close", "never"}, true, std::nullopt, std::nullopt, ""},
      {{"--ad-close", "0.5", "--gallery", "/tmp/g"}, true, std::nullopt, 0.5, "/tmp/g"},
      {{"--banner-height", "0"}, false, {}, {}, ""},
      {{"--banner-height", "-4"}, false, {}, {}, ""},
      {{"--banner-height", "12px"}, false, {}, {}, ""},
      {{"--banner-height", "99999999999"}, false, {}, {}, ""},
      {{"--ad-close", "-1"}, false, {}, {}, ""},
      {{"--ad-close", "soon"}, false, {}, {}, ""},
      {{"--gallery"}, false, {}, {}, ""},
  };
  for (const Case& c : cases) {
    // argv[0] is the program's own name, so a row's words start at index 1 as they would from a
    // shell. The casts only satisfy the char* signature: the strings are literals and must not be
    // written to.
    std::vector<char*> argv{const_cast<char*>("gv_player")};
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    RunOptions options;
    std::string error;
    const bool ok = parseRunOptions(int(argv.size()), argv.data(), options, error);
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    ASSERT_EQ(ok, c.ok) << line << error;
    // A refused row ends here with its message; the empty values in its other columns are
    // placeholders and are not compared.
    if (!ok) {
      EXPECT_FALSE(error.empty()) << line;
      continue;
    }
    EXPECT_EQ(options.java.bannerHeight, c.banner) << line;
    EXPECT_EQ(options.java.adCloseAfter, c.close) << line;
    EXPECT_EQ(options.java.galleryDir, c.gallery) << line;
  }
}

class SimulatedJavaSide : public BridgeFixture {
 protected:
  // The height of 60 is what the tests below reckon with, as the reported "60" and as a strip from
  // 900 to 960. With no close delay an ad stays until it is clicked, and clearing the trace keeps
  // the launch out of the later counts.
  void SetUp() override {
    SimulatedJavaOptions o;
    o.bannerHeight = 60;
    o.adCloseAfter.reset();
    o.galleryDir = gallery.string();
    launchWithJava("Policy", o);
    host->trace().clear();
  }

  TempFolder gallery{"gv-gallery-test"};
};

TEST_F(SimulatedJavaSide, AnswersTheBannerRequestOnALaterFrame) {
  store().setBool(stored::bannerAllowed.key, true);
  SendMessageWithParams("loadAdMobBanner", nullptr);
  // The game's own request registers its answer right after sending.
  ASSERT_NE(screen<loadBanner>(), nullptr);
  // The answer is bound to the screen found above, under the group name test. The last line of the
  // test removes that group, so this registration does not outlive the test.
  NDKHelper::AddSelector("test", "returnFromBanner",
                         static_cast<SEL_CallFuncND>(&loadBanner::returnFromBanner),
                         screen<loadBanner>());
  // The send itself shows the strip but answers nothing; the report comes in with the step below.
  // A reply inside the send would arrive before the game had registered for it.
  EXPECT_TRUE(host->trace().find("java-in").empty());
  EXPECT_TRUE(java->isBannerShown());
  host->step();
  const std::vector<TraceEvent> in = host->trace().find("java-in", "returnFromBanner");
  ASSERT_EQ(in.size(), 1u);
  // The height travels as the text "60" and ends in the store as the integer 60, so it is
  // converted on the way.
  EXPECT_TRUE(sameJson(in[0].value, R"({"calling_method_name":"returnFromBanner",
                                         "calling_method_params":{"bundleid":"60"}})"));
  EXPECT_EQ(store().getInt(stored::adData.key), 60);
  EXPECT_FALSE(java->isBannerShown()) << "the report's hideAd hid it";
  SendMessageWithParams("showAd", nullptr);
  EXPECT_TRUE(java->isBannerShown());
  NDKHelper::RemoveSelectorsInGroup("test");
}

TEST_F(SimulatedJavaSide, TheStripAndTheAdAreDrawnOverTheGame) {
  DrawList list;
  java->draw(list);
  EXPECT_TRUE(list.commands().empty());
  SendMessageWithParams("showAd", nullptr);
  java->draw(list);
  ASSERT_FALSE(list.commands().empty());
  // Both extremes start at the opposite edge, so vertices can only move them towards the true
  // ones. With y growing upwards, a strip 60 high spans 960 - 60 = 900 to 960.
  float top = 0, bottom = 960;
  for (const DrawVertex& v : list.vertices()) {
    top = std::max(top, v.position.y);
    bottom = std::min(bottom, v.position.y);
  }
  EXPECT_FLOAT_EQ(top, 960);
  EXPECT_FLOAT_EQ(bottom, 900) << "60 device pixels at the top of a 960-pixel frame";
  list.clear();
  SendMessageWithParams("loadAdMobInterstitial", nullptr);
  EXPECT_TRUE(java->isAdShowing());
  java->draw(list);
  bottom = 960;
  for (const DrawVertex& v : list.vertices()) bottom = std::min(bottom, v.position.y);
  EXPECT_FLOAT_EQ(bottom, 0) << "the ad covers the whole screen";
}

TEST_F(SimulatedJavaSide, AnAdShowsUntilClickedAndThenAnswers) {
  SendMessageWithParams("requestAdMobInterstitial", nullptr);
  EXPECT_FALSE(java->isAdShowing()) << "a request only fetches";
  SendMessageWithParams("loadAdMobInterstitial", nullptr);
  // Ten is well past the default delay of 4.5, so this would fail if the cleared option were taken
  // for the default.
  host->advance(10);
  EXPECT_TRUE(java->isAdShowing()) << "never closes by itself";
  java->clickAd();
  EXPECT_FALSE(java->isAdShowing());
  EXPECT_EQ(host->trace().count("java-in", "onCloseReturn"), 1u);
  java->clickAd();
  EXPECT_EQ(host->trace().count("java-in", "onCloseReturn"), 1u) << "one answer an ad";
}

TEST_F(SimulatedJavaSide, SavePhotoPutsEachPictureInTheGalleryUnderANewName) {
  const fs::path capture = fs::path(host->writableFolder()) / "GalleryImageName.png";
  // No capture exists yet, so this save leaves only a line that starts with "no picture". It is
  // entry 0 of the trace; the two real saves below are entries 1 and 2, and their values are the
  // paths of the new pictures.
  SendMessageWithParams("savePhoto", nullptr);
  EXPECT_EQ(host->trace().find("java-side", "savePhoto").at(0).value.rfind("no picture", 0), 0u);
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the message asks for it.
  std::ofstream(capture) << "first";
  SendMessageWithParams("savePhoto", nullptr);
  std::ofstream(capture) << "second";
  SendMessageWithParams("savePhoto", nullptr);
  const std::vector<TraceEvent> saved = host->trace().find("java-side", "savePhoto");
  ASSERT_EQ(saved.size(), 3u);
  ASSERT_NE(saved[1].value, saved[2].value);
  std::string first, second;
  std::ifstream(saved[1].value) >> first;
  std::ifstream(saved[2].value) >> second;
  EXPECT_EQ(first, "first");
  EXPECT_EQ(second, "second");
  EXPECT_EQ(fs::path(saved[1].value).parent_path(), fs::path(java->galleryFolder()));
}

TEST_F(SimulatedJavaSide, APhotoOnAFullDiskLandsNotAtAllAndKeepsItsNumber) {
  const fs::path capture = fs::path(host->writableFolder()) / "GalleryImageName.png";
  const std::string picture(10000, 'p');
  std::ofstream(capture) << picture;
  auto galleryFiles = [this] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(java->galleryFolder()))
      names.push_back(entry.path().filename().string());
    return names;
  };
  // Of 10000 bytes, room for 0, 5000 and 9999 stops the write before its first byte, in the middle
  // and one byte short of the end.
  for (size_t space : {size_t{0}, size_t{5000}, picture.size() - 1}) {
    SCOPED_TRACE(space);
    host->trace().clear();
    AtomicFile::simulateSpaceLeft(space);
    SendMessageWithParams("savePhoto", nullptr);
    AtomicFile::simulateSpaceLeft(std::nullopt);
    EXPECT_TRUE(galleryFiles().empty()) << galleryFiles().front();
    const auto lines = host->trace().find("log", "SimulatedJava");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].value.find("No space left"), std::string::npos) << lines[0].value;
  }
  SendMessageWithParams("savePhoto", nullptr);
  // Three failed saves came before, yet the first success is 0001: a number is used up only by a
  // picture that lands.
  const fs::path first = fs::path(java->galleryFolder()) / "GlimmerVeil-0001.png";
  EXPECT_EQ(galleryFiles(), std::vector<std::string>{first.filename().string()});
  std::ifstream in(first, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), picture);
}

// The whole path runs here, from script through simulated Java and game to the trace file. The tap
// must close the ad and not reach the button beneath it, and the onCloseReturn line carries a
// cut-off JSON text that must not keep the run from returning 0.
TEST(RunnerJava, ScriptLinesGoThroughTheSameEntryAndTapsCloseTheAd) {
  const TempFolder folder("gv-runner-java");
  const fs::path& dir = folder.path();
  std::ofstream(dir / "run.script") << "wait 2.1\n"
                                       "tap 60 900\n"  // the home button, under the ad
                                       "java returnFromAD {\"x\": 1}\n"
                                       "java onCloseReturn {\n"
                                       "wait 0.5\n";
  RunOptions options;
  options.headless = true;
  options.startScreen = "GamePlaySceneProposal";
  options.scriptFile = (dir / "run.script").string();
  options.traceFile = (dir / "trace.jsonl").string();
  // Without a delay the ad has to be closed by the tap, so a timed close cannot get in first.
  options.java.adCloseAfter.reset();
  std::unique_ptr<Application> application = createGameApplication(options.startScreen);
  HeadlessRun run(options);
  ASSERT_EQ(run.run(*application), 0);
  std::ifstream in(options.traceFile);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(R"("kind":"java-side","name":"interstitial","value":"closed clicked")"),
            std::string::npos);
  EXPECT_NE(text.find(R"(i am called onCloseReturn)"), std::string::npos);
  EXPECT_EQ(text.find(R"("kind":"scene","name":"GamePlaySceneSelection")"), std::string::npos)
      << "the tap went to the ad, not to the scene's home button";
  EXPECT_NE(text.find(R"("kind":"java-in","name":"returnFromAD")"), std::string::npos);
}

}  // namespace
}  // namespace gv::test
