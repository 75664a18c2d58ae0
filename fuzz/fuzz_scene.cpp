// Feeds arbitrary bytes to the scene-file loader as a small set of files that may include
// one another, as a tree and as a timeline, then runs the timeline on the tree through
// every animation, so a hostile set of files can neither crash the loader, nor build past
// its bound, nor leave a timeline pointing at freed nodes. A refused tree logs one line (a
// built one may log the parts it left out).
//
// Input: the text of "main.csb", then any number of "\n=== NAME\n" lines, each starting
// the text of the file NAME (a plain file name), which the files before it may include.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "TempFolder.h"
#include "gv/base/AutoreleasePool.h"
#include "gv/base/RefPtr.h"
#include "gv/node/Node.h"
#include "gv/scene/SceneFile.h"
#include "gv/service/FileUtils.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"
#include "gv/timeline/Timeline.h"

namespace {

namespace fs = std::filesystem;

int logLines = 0;
constexpr int kMaxFramesPerAnimation = 200;
constexpr size_t kMaxFiles = 8;
constexpr size_t kMaxNodes = 20000;  // what one load may build
constexpr std::string_view kSeparator = "\n=== ";

struct File {
  std::string name;
  std::string_view text;
};

bool plainName(const std::string& name) {
  if (name.empty() || name.size() > 32 || name.front() == '.') return false;
  for (const char c : name) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

std::vector<File> split(std::string_view input) {
  std::vector<File> files;
  std::string name = "main.csb";
  while (files.size() < kMaxFiles) {
    const size_t next = input.find(kSeparator);
    const std::string_view text = input.substr(0, next);
    if (plainName(name)) files.push_back({name, text});
    if (next == std::string_view::npos) break;
    input.remove_prefix(next + kSeparator.size());
    const size_t end = input.find('\n');
    name = std::string(input.substr(0, end));
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  }
  return files;
}

// The process's own folder, removed when the process ends.
const std::string& folder() {
  static const gv::test::TempFolder made("gv-fuzz-scene");
  static const std::string path = made.string() + "/";
  return path;
}

size_t countNodes(const gv::Node* node) {
  size_t count = 1;
  for (const gv::Node* child : node->getChildren()) count += countNodes(child);
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    gv::setLogEcho(false);
    gv::setLogSink([](const std::string&, const std::string&) { ++logLines; });
    gv::Stage::get();
    return true;
  }();
  (void)ready;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder(), error)) fs::remove(entry.path(), error);
  const std::vector<File> files =
      split(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const File& file : files) {
    std::ofstream(folder() + file.name, std::ios::binary)
        .write(file.text.data(), std::streamsize(file.text.size()));
  }
  gv::Stage::get().files().setResourceRoot(folder());  // forgets the files found before
  gv::SceneFile::clearCache();
  {
    logLines = 0;
    gv::RefPtr<gv::Node> root = gv::SceneFile::loadNode("main.csb");
    if (root == nullptr && logLines != 1) __builtin_trap();
    if (root != nullptr && countNodes(root) > kMaxNodes) __builtin_trap();
    const int treeLines = logLines;
    gv::RefPtr<gv::Timeline> timeline = gv::SceneFile::loadTimeline("main.csb");
    // A file that is no scene said so once, for its tree.
    if (timeline == nullptr && logLines > treeLines + 1) __builtin_trap();
    if (timeline != nullptr && logLines != treeLines) __builtin_trap();
    if (root != nullptr && timeline != nullptr) {
      timeline->runOn(root);
      for (const gv::AnimationInfo& animation : timeline->getAnimations()) {
        timeline->play(animation.name, animation.startIndex % 2 == 0);
        for (int frame = 0; frame < kMaxFramesPerAnimation && timeline->isPlaying(); ++frame) {
          timeline->step(1.0 / 30);
          if (timeline->getCurrentFrame() < timeline->getStartFrame() ||
              timeline->getCurrentFrame() > timeline->getEndFrame()) {
            __builtin_trap();
          }
        }
      }
      timeline->gotoFrameAndPause(timeline->getDuration());
      // The timeline outlives the tree: later calls must be harmless no-ops.
      root->cleanup();
      root = nullptr;
      gv::AutoreleasePool::current().drain();
      if (timeline->getTarget() != nullptr) __builtin_trap();
      timeline->play("x", true);
      timeline->gotoFrameAndPause(0);
    }
  }
  gv::AutoreleasePool::current().drain();
  return 0;
}
