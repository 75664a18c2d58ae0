/*
 * Writes a run's input as a script that can be played again, and reads the start options and store
 * back out of such a script's header. open writes the options and startStore the store, both
 * before the first input, because the readers stop at the first line that is not a comment. Each
 * input first calls catchUp, which turns the frames since the last one into a wait line. Lines go
 * through write, which does nothing when no file is open or once a write has failed, so callers
 * need not check.
 */
#include "InputRecorder.h"

#include <fcntl.h>
#include <jansson.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "gv/base/NumberText.h"
#include "gv/service/KeyValueStore.h"

namespace {

constexpr const char* kOptionsMark = "# options:";
constexpr const char* kStoreMark = "# store:";

// The shortest text that reads back as the same float, so a replay touches the very point.
std::string shortest(float value) { return gv::shortestText(value); }

// Four decimals, then trailing zeros dropped: 1.5 becomes "1.5000" and then "1.5", 10 becomes
// "10.0000" and then "10". The point stops the loop, so the zeros of a whole number stay.
std::string seconds(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  std::string out = text;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  return out;
}

}  // namespace

bool InputRecorder::open(const std::string& path, const RunOptions& options, gv::Size frame,
                         double frameInterval) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) return false;
  path_ = path;
  whole_ = 0;
  failed_ = false;
  interval_ = frameInterval;
  written_ = 0;
  std::string line = kOptionsMark;
  for (const std::string& option : replayOptions(options, frame)) line += " " + option;
  write("# A GlimmerVeil recording: every input on the frame the game saw it, in design units.");
  write("# Replay: gv_player --headless --script THIS_FILE (the options below come with it).");
  write(line);
  // An address is never taken from a script, so the person replaying gives it again.
  if (!options.promoUrl.empty())
    note("this run's promotion server, for the replay to name too: --promo-url " +
         options.promoUrl);
  return true;
}

std::string InputRecorder::point(gv::Vec2 at) { return shortest(at.x) + " " + shortest(at.y); }

InputRecorder::~InputRecorder() {
  if (fd_ >= 0) ::close(fd_);
}

// Straight to the file, no buffer in between: a crash keeps every line written, and a
// failed write is known at once, with the length of the whole lines before it.
void InputRecorder::write(const std::string& line) {
  if (fd_ < 0 || failed_) return;
  const std::string text = line + "\n";
  size_t written = 0;
  // The system may take only part of the text, so the rest is offered again; an interrupted call
  // is repeated, and one that takes nothing counts as a full disk.
  while (written < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(n < 0 ? errno : ENOSPC);
    written += size_t(n);
  }
  // Grows only after a complete line, as fail cuts the file back to this length.
  whole_ += text.size();
}

// The recording ends at its last whole line, so it still replays up to there.
void InputRecorder::fail(int error) {
  failed_ = true;
  const bool cut = ::ftruncate(fd_, off_t(whole_)) == 0;
  std::fprintf(stderr, "gv_player: cannot write recording %s: %s; %s\n", path_.c_str(),
               std::strerror(error),
               cut ? "it ends at its last whole line" : "its last line may be cut");
}

void InputRecorder::catchUp(uint64_t frames) {
  // Several inputs on one frame share one wait. With frames of 1/60 s, an input after 90 frames
  // writes "wait 1.5"; a second one at 90 adds none.
  if (frames <= written_) return;
  write("wait " + seconds(double(frames - written_) * interval_));
  written_ = frames;
}

void InputRecorder::input(uint64_t frames, const std::string& command) {
  catchUp(frames);
  // The count is of frames already run, so an input given after 90 is seen on frame 91.
  write(command + "  # frame " + std::to_string(frames + 1));
}

void InputRecorder::java(uint64_t frames, const std::string& name, const std::string& json) {
  // A java line keeps everything after its name, so no comment may follow it.
  catchUp(frames);
  write("java " + name + (json.empty() ? "" : " " + json));
}

void InputRecorder::shot(uint64_t frames, const std::string& name) {
  catchUp(frames);
  write("shot " + name);
}

// An absent or unreadable file gives an empty text, which startStore skips. It is read before the
// launch, since the game may change the store while starting.
std::string InputRecorder::storeFile(const std::string& writableFolder) {
  std::ifstream in(std::filesystem::path(writableFolder) / gv::KeyValueStore::kFileName);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  return text.str();
}

void InputRecorder::startStore(const std::string& fileText) {
  if (fd_ < 0 || fileText.empty()) return;
  json_error_t error;
  json_t* root = json_loadb(fileText.data(), fileText.size(), 0, &error);
  if (root == nullptr || !json_is_object(root)) {
    json_decref(root);
    note("the store at the start could not be read, so the game started without it");
    return;
  }
  // One line, keys in the file's order: the replay's store file holds the same values.
  char* line = json_dumps(root, JSON_COMPACT | JSON_PRESERVE_ORDER | JSON_REAL_PRECISION(17));
  json_decref(root);
  if (line == nullptr) return;
  // headerStore reads the store from a single line, so the compact form without line breaks is
  // needed; 17 digits are enough to bring a double back exactly.
  write(std::string(kStoreMark) + " " + line);
  free(line);  // NOLINT(cppcoreguidelines-no-malloc): jansson's allocation
}

void InputRecorder::note(const std::string& text) { write("# " + text); }

void InputRecorder::end(uint64_t frames) {
  // Keeps the idle frames after the last input, so the replay does not stop short of them.
  catchUp(frames);
  note("the run ended after frame " + std::to_string(frames));
}

std::vector<std::string> InputRecorder::replayOptions(const RunOptions& options, gv::Size frame) {
  std::vector<std::string> out;
  if (options.seed) out.insert(out.end(), {"--seed", std::to_string(*options.seed)});
  if (options.demo) out.push_back("--demo");
  if (!options.startScreen.empty()) out.insert(out.end(), {"--start", options.startScreen});
  // Window and ad closing are written even when not chosen, so the replay does not depend on its
  // own defaults; the other options only when set.
  out.insert(out.end(), {"--window", std::to_string(int(frame.width)) + "x" +
                                         std::to_string(int(frame.height))});
  const std::optional<double>& adClose = options.java.adCloseAfter;
  char closeAfter[32];
  std::snprintf(closeAfter, sizeof closeAfter, "%.9g", adClose ? *adClose : 0.0);
  out.insert(out.end(), {"--ad-close", adClose ? std::string(closeAfter) : "never"});
  if (options.java.bannerHeight) {
    out.insert(out.end(), {"--banner-height", std::to_string(*options.java.bannerHeight)});
  }
  return out;
}

std::string InputRecorder::headerStore(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    // A store line after the first command is not part of the header and is ignored.
    if (line[first] != '#') break;
    if (line.compare(first, std::char_traits<char>::length(kStoreMark), kStoreMark) == 0) {
      const size_t body =
          line.find_first_not_of(" \t", first + std::char_traits<char>::length(kStoreMark));
      return body == std::string::npos ? "" : line.substr(body);
    }
  }
  return "";
}

bool InputRecorder::headerOptions(const std::string& text, std::vector<std::string>& options,
                                  std::string& error) {
  // Only what decides how the game starts; never a path a script could point elsewhere.
  static const std::set<std::string> kWithValue = {"--seed", "--start", "--window", "--ad-close",
                                                   "--banner-height"};
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    if (line[first] != '#') break;  // the header ends at the first command
    if (line.compare(first, std::char_traits<char>::length(kOptionsMark), kOptionsMark) != 0)
      continue;
    std::istringstream words(line.substr(first + std::char_traits<char>::length(kOptionsMark)));
    std::vector<std::string> found;
    for (std::string word; words >> word;) found.push_back(word);
    // Steps over names and values in pairs, --demo standing alone: in "--seed 7 --demo" the index
    // goes from 0 to 2, so the 7 is not taken for an option name.
    for (size_t i = 0; i < found.size(); ++i) {
      if (found[i] == "--demo") continue;
      if (kWithValue.count(found[i]) == 0) {
        error = "line " + std::to_string(number) + ": " + found[i] +
                " is not an option a script may set";
        return false;
      }
      ++i;  // its value, checked below with the command line's own rules
    }
    std::vector<std::string> argv = {"gv_player"};
    argv.insert(argv.end(), found.begin(), found.end());
    std::vector<char*> pointers;
    pointers.reserve(argv.size());
    // argv is complete by now: adding to it later could move the strings and leave these pointers
    // dangling.
    for (std::string& word : argv) pointers.push_back(word.data());
    RunOptions check;
    std::string why;
    if (!parseRunOptions(int(pointers.size()), pointers.data(), check, why)) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
    // Reached only when the whole line has passed; check is thrown away and the plain words go
    // back to the caller. After a bad line, the words of earlier good lines stay in options.
    options.insert(options.end(), found.begin(), found.end());
  }
  return true;
}
