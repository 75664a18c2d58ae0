// The promotion feed against a real loopback server on the headless host: each test tells
// the server what to answer, starts the feed as the splash screen does (start values
// first), steps frames and reads the stored settings, the writable folder and the trace.
// The feed is made afresh for every test, as in a new process.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "LoopbackHttpServer.h"
#include "PngBytes.h"
#include "base/StoredSettings.h"
#include "bridge/Promotion.h"
#include "bridge/PromotionServer.h"
#include "gv/host/HeadlessHost.h"
#include "gv/service/FileUtils.h"
#include "gv/service/KeyValueStore.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"
#include "screens/Policy.h"

namespace gv::test {

class PromotionFixture : public ::testing::Test {
 protected:
  using Behaviour = LoopbackHttpServer::Behaviour;

  void SetUp() override {
    setLogEcho(false);
    Promotion::destroyInstance();
    host = std::make_unique<HeadlessHost>();
    originalBase = PromotionServer::baseUrl();
    PromotionServer::setBaseUrl(server.base());
    PromotionServer::setTotalTimeout(1);
    Policy::writeStartValues();
    resetPromotionKeys();
    host->trace().clear();
  }
  void TearDown() override {
    Promotion::destroyInstance();
    host.reset();
    PromotionServer::setBaseUrl(originalBase);
    PromotionServer::setTotalTimeout(0);  // back to the default
  }

  // A new process against the same server, for one case of a table.
  void restart() {
    TearDown();
    SetUp();
  }

  // What the splash screen writes before it starts the feed.
  static void resetPromotionKeys() {
    KeyValueStore& s = Stage::get().store();
    for (const auto* key : {&stored::rulesMetaResponce, &stored::rulesExitMetaResponce,
                            &stored::exitImagePath, &stored::adImagePath, &stored::newImagePath})
      s.setString(key->key, key->start);
    for (const auto* key :
         {&stored::laodingImages, &stored::downloadAdImageComplete,
          &stored::downloadExitImageComplete, &stored::downloadThumbImageComplete})
      s.setBool(key->key, key->start);
  }

  void serveRules(const std::string& text, Behaviour behaviour = Behaviour::Serve) {
    server.put(PromotionServer::kRulesPath, text, "text/plain", behaviour);
  }
  void serveExitList(const std::string& text, Behaviour behaviour = Behaviour::Serve) {
    server.put(PromotionServer::kExitListPath, text, "text/xml", behaviour);
  }
  // A picture at `path`, and its address.
  std::string servePicture(const std::string& path, int side,
                           Behaviour behaviour = Behaviour::Serve) {
    server.put(path, pngBytes(side, side), "image/png", behaviour);
    return server.url(path);
  }
  int rulesHits() const { return server.hits(PromotionServer::kRulesPath); }
  int exitListHits() const { return server.hits(PromotionServer::kExitListPath); }

  // The feed as the splash screen starts it; `frames` later its answers (1) and its
  // downloads (2) are in.
  void startFeed(int frames = 2) {
    Promotion::instance()->callForLinks();
    host->step(frames);
  }

  KeyValueStore& store() { return Stage::get().store(); }
  std::string text(const stored::TextSetting& key) { return store().getString(key.key, "?"); }
  bool flag(const stored::BoolSetting& key) { return store().getBool(key.key, key.start); }
  int number(const stored::IntSetting& key) { return store().getInt(key.key, -999); }
  std::string inWritable(const std::string& file) const { return host->writableFolder() + file; }

  // Every file of the writable folder but the store and the folder's lock.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(host->writableFolder())) {
      const std::string name = entry.path().filename().string();
      if (name != "store.json" && name != FileUtils::kLockFileName) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // The feed's log lines, in order.
  std::vector<std::string> feedLog() const {
    std::vector<std::string> lines;
    for (const TraceEvent& event : host->trace().find("log", "Promotion"))
      lines.push_back(event.value);
    return lines;
  }

  LoopbackHttpServer server;
  std::unique_ptr<HeadlessHost> host;
  std::string originalBase;
};

}  // namespace gv::test
