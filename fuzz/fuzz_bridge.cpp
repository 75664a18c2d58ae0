// Feeds arbitrary envelope texts to the bridge's incoming entry with a screen listening for
// the ad answers, then runs the frame that delivers their call-backs. Whatever arrives, the
// bridge must not crash, and a banner height is only ever stored inside the screen.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/NDKHelper.h"
#include "base/StoredSettings.h"
#include "base/loadAd.h"
#include "gv/host/HeadlessHost.h"
#include "gv/node/Scene.h"
#include "gv/service/KeyValueStore.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"
#include "gv/stage/View.h"

namespace {

// A screen that answers like every mini-game scene's overlay.
class Listening : public loadAd {
 public:
  static Listening* create() { return gv::createAutoreleased<Listening>(); }
};

gv::HeadlessHost& host() {
  static std::unique_ptr<gv::HeadlessHost> instance = [] {
    gv::setLogEcho(false);
    gv::HostOptions options;
    options.window = {1080, 1920};
    auto made = std::make_unique<gv::HeadlessHost>(options);
    made->stage().getView()->setDesignResolution({640, 960}, gv::ResolutionPolicy::ExactFit);
    gv::Scene* scene = gv::Scene::create();
    Listening* screen = Listening::create();
    scene->addChild(screen);
    made->runScene(scene);
    made->step();
    NDKHelper::AddSelector("AdSelectors", "onCloseReturn",
                           static_cast<SEL_CallFuncND>(&loadAd::onCloseReturn), screen);
    NDKHelper::AddSelector("bannerSel", "returnFromBanner",
                           static_cast<SEL_CallFuncND>(&loadBanner::returnFromBanner), screen);
    return made;
  }();
  return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gv::HeadlessHost& h = host();
  gv::KeyValueStore& store = h.stage().store();
  store.setBool(stored::scaleY.key, false);
  store.setInt(stored::adData.key, 0);
  const std::string text(reinterpret_cast<const char*>(data), size);
  NDKHelper::ReceiveMessage(text.c_str());
  h.step();
  const int height = store.getInt(stored::adData.key, 0);
  if (store.getBool(stored::scaleY.key, false) && (height <= 0 || height >= 1920)) __builtin_trap();
  h.trace().clear();
  return 0;
}
