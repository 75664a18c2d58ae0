/*
 * Game messages enter through the sink the constructor installs, and onMessage turns them into
 * banner and ad flags or a saved photo. Answers go back through deliver, either from a task queued
 * on the stage's main thread or when an ad closes. An ad with a time limit is watched by a task
 * that queues itself again until the stage's clock reaches the closing time. The flags are read by
 * draw, which paints flat rectangles over the game. Message handling, ad timing and drawing use
 * the current stage, so it has to exist while they run.
 */
#include "SimulatedJava.h"

#include <jansson.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "base/BridgeMessages.h"
#include "gv/action/Action.h"
#include "gv/host/Trace.h"
#include "gv/render/DrawList.h"
#include "gv/service/AtomicFile.h"
#include "gv/service/FileUtils.h"
#include "gv/service/Log.h"
#include "gv/service/PlatformChannel.h"
#include "gv/stage/Stage.h"
#include "gv/stage/View.h"

namespace {

constexpr float kOverGame = 1e6f;  // drawn above everything of the game
constexpr double kStaleSeconds = 600;

// Without a stage there is no trace to write to, and the event is dropped silently.
void note(const std::string& what, const std::string& detail = {}) {
  if (gv::Stage::exists()) gv::Stage::get().trace().record("java-side", what, detail);
}

// The params are spliced in as text, not parsed: the head loses its closing brace, then a comma,
// the params key, the given text and a new brace follow. A null paramsJson leaves the params key
// out altogether.
std::string envelope(const std::string& name, const char* paramsJson) {
  json_t* object = json_object();
  json_object_set_new(object, BridgeMessages::kNameKey, json_string(name.c_str()));
  char* head = json_dumps(object, JSON_COMPACT | JSON_ENSURE_ASCII);
  json_decref(object);
  std::string text = head != nullptr ? head : "{}";
  free(head);  // NOLINT(cppcoreguidelines-no-malloc): jansson's allocation
  if (paramsJson != nullptr && text.size() >= 2) {
    text.pop_back();  // the closing brace
    text += std::string(",\"") + BridgeMessages::kParamsKey + "\":" + paramsJson + "}";
  }
  return text;
}

}  // namespace

SimulatedJava::SimulatedJava(SimulatedJavaOptions options) : options_(std::move(options)) {
  // The sink holds a bare pointer to this object, so the destructor has to clear it before the
  // object goes.
  gv::PlatformChannel::setSink([this](const std::string& text) { onMessage(text); });
}

SimulatedJava::~SimulatedJava() { gv::PlatformChannel::setSink(nullptr); }

// Empty json becomes a null pointer, so the envelope carries a name and no params; closeAd relies
// on this.
void SimulatedJava::deliver(const std::string& name, const std::string& json) {
  gv::PlatformChannel::receive(envelope(name, json.empty() ? nullptr : json.c_str()));
}

// Names that match no branch are ignored without a trace entry from here.
void SimulatedJava::onMessage(const std::string& text) {
  const std::string name = gv::PlatformChannel::messageName(text);
  if (name == BridgeMessages::kLoadAdMobBanner) {
    bannerShown_ = true;
    note("banner", "shown");
    // The game registers its answer only after sending, so the answer comes a frame later.
    const std::string height = std::to_string(bannerHeightPixels());
    // The task captures the height as text and calls a static method, so it does not need this
    // object to be alive when it runs.
    gv::Stage::get().runOnMainThread([height] {
      deliver(BridgeMessages::kReturnFromBanner,
              std::string("{\"") + BridgeMessages::kBundleIdKey + "\":\"" + height + "\"}");
    });
  } else if (name == BridgeMessages::kHideAd) {
    bannerShown_ = false;
    note("banner", "hidden");
  } else if (name == BridgeMessages::kShowAd) {
    bannerShown_ = true;
    note("banner", "shown");
  } else if (name == BridgeMessages::kRequestAdMobInterstitial) {
    adFetched_ = true;
    note("interstitial", "fetched");
  } else if (name == BridgeMessages::kLoadAdMobInterstitial) {
    // A second request during an ad changes nothing: the closing time stays put and the game gets
    // one close message for the ad.
    if (adShowing_) return;
    adShowing_ = true;
    ++adSerial_;
    note("interstitial", "shown");
    if (options_.adCloseAfter) {
      // Counted on the stage's clock, not the wall clock: an ad shown at 10 s with a limit of 4.5
      // closes at 14.5.
      adCloseAt_ = gv::Stage::get().getTime() + *options_.adCloseAfter;
      watchAdClock();
    }
  } else if (name == BridgeMessages::kSavePhoto) {
    savePhoto();
  }
}

// Each check remembers the ad it was queued for. If ad 1 is clicked away and ad 2 opens before the
// queued check runs, serial 1 no longer matches 2 and that check ends, leaving ad 2 to its own.
void SimulatedJava::watchAdClock() {
  const unsigned serial = adSerial_;
  gv::Stage::get().runOnMainThread([weak = std::weak_ptr<SimulatedJava*>(self_), serial] {
    const std::shared_ptr<SimulatedJava*> alive = weak.lock();
    if (!alive) return;
    SimulatedJava& java = **alive;
    if (!java.adShowing_ || serial != java.adSerial_) return;
    // The tolerance keeps a clock that rounding left just short of the closing time from costing
    // one more frame.
    if (gv::Stage::get().getTime() + gv::kTimeTolerance >= java.adCloseAt_) {
      java.closeAd("timed");
    } else {
      java.watchAdClock();  // looked at again at the start of the next frame
    }
  });
}

void SimulatedJava::clickAd() {
  if (adShowing_) closeAd("clicked");
}

void SimulatedJava::closeAd(const char* how) {
  // Cleared before the message goes out, so a game that asks for another ad while handling it is
  // not turned away by the adShowing_ test.
  adShowing_ = false;
  note("interstitial", std::string("closed ") + how);
  deliver(BridgeMessages::kOnCloseReturn, "");
}

// In device pixels. A height from the options is returned as given; otherwise a frame 960 high
// gives 48, and a tiny frame still gives at least 1.
int SimulatedJava::bannerHeightPixels() const {
  if (options_.bannerHeight) return *options_.bannerHeight;
  const gv::View* view = gv::Stage::get().getView();
  const float frameHeight = view != nullptr ? view->getFrameSize().height : 960;
  return std::max(1, int(std::lround(frameHeight / 20)));
}

std::string SimulatedJava::galleryFolder() const {
  if (!options_.galleryDir.empty()) return options_.galleryDir;
  return (std::filesystem::path(gv::Stage::get().files().getWritablePath()) / "gallery").string();
}

void SimulatedJava::savePhoto() {
  namespace fs = std::filesystem;
  const fs::path from =
      fs::path(gv::Stage::get().files().getWritablePath()) / BridgeMessages::kPhotoFile;
  std::error_code error;
  std::ifstream in(from, std::ios::binary);
  // The type is tested as well as the stream, because on some systems a folder can be opened for
  // reading too.
  if (!fs::is_regular_file(from, error) || !in) {
    note(BridgeMessages::kSavePhoto, "no picture at " + from.string());
    return;
  }
  std::ostringstream picture;
  picture << in.rdbuf();
  const fs::path folder = galleryFolder();
  fs::create_directories(folder, error);
  // Others may share the gallery: only what a killed save left a while ago goes.
  gv::AtomicFile::removeStale(folder.string(), kStaleSeconds);
  // A new name each time: earlier pictures of the gallery are never overwritten. A photo
  // lands whole or not at all, and a failed one leaves its number for the next.
  int number = saved_;
  fs::path to;
  // Counts up from the last saved number past names already taken: with saved_ at 0 and 0001 and
  // 0002 present, the photo becomes 0003. An error from exists counts as a free name, which ends
  // the loop.
  do {
    char name[40];
    std::snprintf(name, sizeof name, "GlimmerVeil-%04d.png", ++number);
    to = folder / name;
  } while (fs::exists(to, error));
  gv::AtomicFile file;
  if (!file.open(to.string()) || !file.write(picture.str()) || !file.commit(false)) {
    gv::log("SimulatedJava", "cannot save the photo as %s: %s", to.c_str(), file.error().c_str());
    note(BridgeMessages::kSavePhoto, "cannot save to " + to.string() + ": " + file.error());
    return;
  }
  saved_ = number;
  note(BridgeMessages::kSavePhoto, to.string());
}

void SimulatedJava::draw(gv::DrawList& list) const {
  gv::Stage& stage = gv::Stage::get();
  const gv::Size visible = stage.getVisibleSize();
  const gv::View* view = stage.getView();
  const float scaleY = view != nullptr ? view->getScaleY() : 1;
  if (bannerShown_) {
    // The height is in device pixels but the list is drawn in design units: 48 pixels at a scale
    // of 1.5 make a strip 32 units high.
    const float h = float(bannerHeightPixels()) / scaleY;
    // Y grows upwards here, so the strip hangs down from the visible height.
    const float top = visible.height;
    list.addColorRect({{0, top - h}, {visible.width, h}}, {74, 127, 174, 255}, kOverGame);
    list.addColorRect({{0, top - h}, {visible.width, h * 0.12f}}, {44, 54, 96, 255}, kOverGame);
    list.addColorRect({{visible.width * 0.06f, top - h * 0.72f}, {visible.width * 0.5f, h * 0.44f}},
                      {255, 253, 248, 255}, kOverGame);
    list.addColorRect({{visible.width * 0.78f, top - h * 0.8f}, {visible.width * 0.16f, h * 0.6f}},
                      {255, 181, 116, 255}, kOverGame);
  }
  if (adShowing_) {
    // Not quite opaque, so the game stays faintly visible behind the ad.
    list.addColorRect({{0, 0}, visible}, {44, 54, 96, 235}, kOverGame);
    const gv::Size card{visible.width * 0.7f, visible.height * 0.45f};
    // Centres the card: in a visible area of 640 x 960 it is 448 x 432, with its corner at (96,
    // 264).
    const gv::Vec2 at{(visible.width - card.width) / 2, (visible.height - card.height) / 2};
    list.addColorRect({at, card}, {255, 246, 229, 255}, kOverGame);
    list.addColorRect({{at.x + card.width * 0.1f, at.y + card.height * 0.55f},
                       {card.width * 0.8f, card.height * 0.3f}},
                      {156, 204, 240, 255}, kOverGame);
    list.addColorRect({{at.x + card.width * 0.3f, at.y + card.height * 0.12f},
                       {card.width * 0.4f, card.height * 0.16f}},
                      {255, 181, 116, 255}, kOverGame);
  }
}
