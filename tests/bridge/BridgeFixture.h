// The game on a headless host with the simulated Java side answering the bridge, as the
// runner plays it: what goes out and comes in is read from the trace.
#pragma once

#include <jansson.h>

#include <memory>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "SimulatedJava.h"
#include "gv/host/Trace.h"

namespace gv::test {

class BridgeFixture : public GameFixture {
 protected:
  void TearDown() override {
    java.reset();
    GameFixture::TearDown();
  }
  HostOptions options() override {
    HostOptions o = GameFixture::options();
    o.window = window;
    return o;
  }
  // The Java side is in place before the game starts, as on the device.
  void launchWithJava(const std::string& screen, SimulatedJavaOptions javaOptions = {}) {
    host = std::make_unique<HeadlessHost>(options());
    java = std::make_unique<SimulatedJava>(std::move(javaOptions));
    application = createGameApplication(screen);
    ASSERT_TRUE(host->launch(*application));
  }

  // Times of the messages the game sent under `name`.
  std::vector<double> sentAt(const std::string& name) const {
    std::vector<double> times;
    for (const TraceEvent& e : host->trace().find("java-out", name)) times.push_back(e.time);
    return times;
  }
  std::vector<double> loggedAt(const std::string& line) const {
    std::vector<double> times;
    for (const TraceEvent& e : host->trace().find("log"))
      if (e.value == line) times.push_back(e.time);
    return times;
  }
  std::vector<std::string> storedValues(const std::string& key) const {
    std::vector<std::string> values;
    for (const TraceEvent& e : host->trace().find("store", key)) values.push_back(e.value);
    return values;
  }
  // Steps until the time reaches `t` (a frame's slack).
  void advanceTo(double t) {
    while (host->time() < t - 1e-6) host->step();
  }

  Size window{640, 960};
  std::unique_ptr<SimulatedJava> java;
};

// Two JSON texts say the same (member order aside).
inline bool sameJson(const std::string& a, const std::string& b) {
  json_t* x = json_loads(a.c_str(), 0, nullptr);
  json_t* y = json_loads(b.c_str(), 0, nullptr);
  const bool same = x != nullptr && y != nullptr && json_equal(x, y);
  json_decref(x);
  json_decref(y);
  return same;
}

}  // namespace gv::test
