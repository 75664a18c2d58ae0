// The main menu's promotion overlay on the headless host: the feed's stored settings and
// pictures as a run of the feed leaves them, a loopback promotion server answering the
// overlay's reachability requests, and the player's taps and back presses. Shared by the
// overlay's tests.
#pragma once

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "../game/GameFixture.h"
#include "LoopbackHttpServer.h"
#include "PngBytes.h"
#include "base/StoredSettings.h"
#include "bridge/Promotion.h"
#include "bridge/PromotionServer.h"
#include "bridge/mainAd.h"
#include "gv/node/Sprite.h"
#include "gv/service/Log.h"
#include "screens/MainMenu.h"

namespace gv::test {

using Behaviour = LoopbackHttpServer::Behaviour;

inline constexpr double kFrame = 1.0 / 30;
inline constexpr const char* kApps = "com.quill.one,com.quill.two,com.quill.three,com.quill.four";
inline constexpr const char* kExitList =
    "<ids>com.exit.one,com.exit.two,com.exit.three,com.exit.four</ids><img>IMAGE</img>";

inline std::string rulesText(const char* first, const char* second, const std::string& apps = kApps,
                             const std::string& pictureApp = "com.quill.picture") {
  return std::string("banner=") + first + "|interstitial=" + second +
         "|useCase=3|load=6|show=2|apps=" + apps + "|thumb=THUMB|app=" + pictureApp +
         "|image=IMAGE";
}

// What a run of the feed left in the store and the writable folder.
struct Feed {
  std::string rules = "NULL";
  bool picture = false;
  bool thumbnail = false;
  bool exitPicture = false;
  bool unusable = false;  // each picture a PNG wider than a texture may be
};

class MainMenuOverlay : public GameFixture {
 protected:
  void SetUp() override {
    setLogEcho(false);
    Promotion::destroyInstance();
    originalBase = PromotionServer::baseUrl();
    PromotionServer::setBaseUrl(server.base());
    PromotionServer::setTotalTimeout(1);
    answerWith(Behaviour::Serve);
  }
  void TearDown() override {
    Promotion::destroyInstance();
    GameFixture::TearDown();
    PromotionServer::setBaseUrl(originalBase);
    PromotionServer::setTotalTimeout(0);
  }
  void restart() {
    TearDown();
    SetUp();
  }
  HostOptions options() override {
    HostOptions o = GameFixture::options();
    o.settleSeconds = settleSeconds;
    return o;
  }

  // The server's answer to both of the overlay's requests (their bodies are never read).
  void answerWith(Behaviour behaviour) {
    server.put(PromotionServer::kRulesPath, rulesText("on", "on"), "text/plain", behaviour);
    server.put(PromotionServer::kExitListPath, kExitList, "text/xml", behaviour);
  }

  void feedLeft(const Feed& feed) {
    store().setString(stored::rulesMetaResponce.key, feed.rules);
    auto picture = [this, &feed](bool there, const char* file, int w, int h,
                                 const stored::TextSetting& path, const stored::BoolSetting& done) {
      if (!there) return;
      const std::string at = host->writableFolder() + file;
      std::ofstream(at, std::ios::binary) << (feed.unusable ? pngBytes(9000, 2) : pngBytes(w, h));
      store().setString(path.key, at);
      store().setBool(done.key, true);
    };
    picture(feed.picture, "adImage.png", 480, 640, stored::adImagePath,
            stored::downloadAdImageComplete);
    picture(feed.thumbnail, "newImage.png", 240, 240, stored::newImagePath,
            stored::downloadThumbImageComplete);
    picture(feed.exitPicture, "exitImage.png", 400, 400, stored::exitImagePath,
            stored::downloadExitImageComplete);
    if (feed.exitPicture) store().setString(stored::rulesExitMetaResponce.key, kExitList);
  }

  // The main menu over what the feed left; returns once the server's answers are in.
  mainAd* openMenu(const Feed& feed) {
    launchProbe();
    feedLeft(feed);
    if (onMainBefore) store().setBool(stored::isOnMain.key, true);
    rulesHitsBefore = server.hits(PromotionServer::kRulesPath);
    host->runScene(MainMenu::createScene());
    host->step();  // the menu enters and the overlay asks the server
    menu = screen<MainMenu>();
    EXPECT_NE(menu, nullptr);
    overlay = menu != nullptr ? menu->getOverlay() : nullptr;
    EXPECT_NE(overlay, nullptr);
    host->step();  // the answers
    answered = now();
    return overlay;
  }

  void waitFor(double seconds) { host->step(int(std::lround(seconds * 30))); }
  // On the screen: the modal's OK button lies inside the design area.
  bool modalShows() const {
    const Vec2 ok = centreOf(overlay->getModalOk());
    return ok.y > 0 && ok.y < 960;
  }
  bool thumbnailShows() const {
    return overlay->getThumbnail()->isVisible() && overlay->getThumbnail()->getOpacity() == 255;
  }
  std::vector<std::string> urls() const {
    std::vector<std::string> opened;
    for (const TraceEvent& e : host->trace().find("url")) opened.push_back(e.name);
    return opened;
  }
  size_t hideAdsSince(double from) const {
    size_t n = 0;
    for (const TraceEvent& e : host->trace().find("java-out", "hideAd"))
      if (e.time >= from) ++n;
    return n;
  }
  std::vector<std::string> overlayLog() const {
    std::vector<std::string> lines;
    for (const TraceEvent& e : host->trace().find("log", "mainAd")) lines.push_back(e.value);
    return lines;
  }

  LoopbackHttpServer server;
  std::string originalBase;
  double settleSeconds = 30;
  bool onMainBefore = false;
  int rulesHitsBefore = 0;
  MainMenu* menu = nullptr;
  mainAd* overlay = nullptr;
  double answered = 0;
};

}  // namespace gv::test
