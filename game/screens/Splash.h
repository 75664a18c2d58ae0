// The publisher's animated logo, its jingle and a particle burst: the second screen of every
// start. It clears the last run's promotion keys, starts the promotion feed and moves on to
// the main menu on timers alone, so a missing file or a silent network never holds it up.
#pragma once

#include "base/Screen.h"
#include "gv/base/RefPtr.h"
#include "gv/node/Node.h"
#include "gv/timeline/Timeline.h"

namespace gv {
class ParticleSystem;
}

class Splash : public Screen<Splash> {
 public:
  static constexpr const char* kLogoFile = "splashPortQuill.csb";
  static constexpr double kFeedSeconds = 5.0;  // the promotion feed's time to answer
  static constexpr double kBurstSeconds = 1.0;
  static constexpr double kLeaveSeconds = 1.0;

  bool setUp() override;
  void onFadeInDone() override;

  // Schedules the change to the main menu; only the first call acts.
  void loadNextScene();

  bool isLeaving() const { return leaving; }
  gv::Node* getLogo() const { return logo; }
  gv::Timeline* getLogoTimeline() const { return logoTimeline; }
  gv::ParticleSystem* getPodiumParticles() const { return podiumParticles; }

 private:
  void resetPromotionKeys();

  gv::RefPtr<gv::Node> logo;
  gv::RefPtr<gv::Timeline> logoTimeline;
  gv::ParticleSystem* podiumParticles = nullptr;
  bool leaving = false;
};
