#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "OwnResourcesFixture.h"
#include "gv/service/AudioEngine.h"
#include "gv/service/RecordingAudioBackend.h"

namespace gv::test {
namespace {

namespace fs = std::filesystem;

// Sounds in a resource root of the test's own; the recording backend needs no real audio.
class AudioEngineTest : public OwnResourcesFixture {
 protected:
  void fillResources() override {
    // Creates the root as well if it is not there yet. The streams below create files but no
    // folders, so this has to come first.
    fs::create_directories(root + "/sounds");
    for (const char* file : {"bg.mp3", "sounds/welcome1.mp3", "selection.mp3"}) {
      std::ofstream(root + "/" + file) << "ID3";
    }
  }
  AudioEngine& audio() { return Stage::get().audio(); }
};

TEST_F(AudioEngineTest, EveryCallIsTraced) {
  // Compares kind, name and value in one go, so a failing case shows as one mismatch.
  struct Record {
    std::string kind, name, value;
    bool operator==(const Record&) const = default;
  };
  struct Case {
    const char* name;
    std::function<void(AudioEngine&)> call;
    Record expected;
  };
  const Case cases[] = {
      {"a one-shot effect",
       [](AudioEngine& a) { a.playEffect("selection.mp3"); },
       {"effect", "selection.mp3", "once"}},
      {"a looping effect",
       [](AudioEngine& a) { a.playEffect("sounds/welcome1.mp3", true); },
       {"effect", "sounds/welcome1.mp3", "loop"}},
      {"looping music",
       [](AudioEngine& a) { a.playBackgroundMusic("bg.mp3"); },
       {"music", "bg.mp3", "loop"}},
      {"music once",
       [](AudioEngine& a) { a.playBackgroundMusic("bg.mp3", false); },
       {"music", "bg.mp3", "once"}},
      {"music volume",
       [](AudioEngine& a) { a.setBackgroundMusicVolume(0.25f); },
       {"music-volume", "", "0.25"}},
      {"a volume above 1 is held at 1",
       [](AudioEngine& a) { a.setBackgroundMusicVolume(3); },
       {"music-volume", "", "1"}},
      {"stop all effects", [](AudioEngine& a) { a.stopAllEffects(); }, {"effect-stop-all", "", ""}},
      {"stop music", [](AudioEngine& a) { a.stopBackgroundMusic(); }, {"music-stop", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Leaves the trace with what this case's call adds. Exactly one event also means no "log" line
    // came with it, so the names played here have to exist in the root.
    host->trace().clear();
    c.call(audio());
    ASSERT_EQ(host->trace().events().size(), 1u);
    const TraceEvent& e = host->trace().events()[0];
    EXPECT_EQ((Record{e.kind, e.name, e.value}), c.expected);
  }
}

TEST_F(AudioEngineTest, TheBackendHearsResolvedFilesAndStops) {
  // The returned id is the key under which the backend lists a looping effect.
  const unsigned loopId = audio().playEffect("sounds/welcome1.mp3", true);
  const unsigned onceId = audio().playEffect("selection.mp3");
  EXPECT_NE(loopId, onceId);
  audio().playBackgroundMusic("bg.mp3");
  audio().setBackgroundMusicVolume(0.5f);
  RecordingAudioBackend& heard = host->audio();
  // Two effects were played but one loops: the one-shot raises the played count to 2 and is not
  // listed here.
  ASSERT_EQ(heard.loopingEffects().size(), 1u);
  EXPECT_EQ(heard.loopingEffects().at(loopId).path, root + "/sounds/welcome1.mp3");
  EXPECT_EQ(heard.effectsPlayed(), 2u);
  EXPECT_EQ(heard.music(), root + "/bg.mp3");
  EXPECT_FLOAT_EQ(heard.musicVolume(), 0.5f);
  // The engine reports the name as the caller gave it, while the backend was given the full path.
  EXPECT_EQ(audio().getBackgroundMusic(), "bg.mp3");
  audio().stopAllEffects();
  EXPECT_TRUE(heard.loopingEffects().empty());
  EXPECT_EQ(host->trace().count("log"), 0u) << "present files log nothing";
}

TEST_F(AudioEngineTest, AMissingFileIsLoggedOnceAndStillTraced) {
  // Five calls with two missing names give two log lines: four calls share e9.mp3, as effect and
  // as music, and the fifth brings nowhere.mp3.
  for (int i = 0; i < 3; ++i) audio().playEffect("expressions/e9.mp3");
  audio().playBackgroundMusic("expressions/e9.mp3");
  audio().playEffect("nowhere.mp3", true);
  EXPECT_EQ(host->trace().count("effect", "expressions/e9.mp3"), 3u);
  const auto lines = host->trace().find("log");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].name, "audio");
  EXPECT_NE(lines[0].value.find("expressions/e9.mp3"), std::string::npos);
  EXPECT_NE(lines[1].value.find("nowhere.mp3"), std::string::npos);
  // nowhere.mp3 was the one effect asked to loop, so the first entry is that one.
  EXPECT_EQ(host->audio().loopingEffects().begin()->second.path, "") << "played as silence";
}

}  // namespace
}  // namespace gv::test
