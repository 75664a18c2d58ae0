// The game tests run offline: the promotion server's address is a loopback port that
// refuses at once, so the feed falls back as on a device without a network and no test
// waits seconds on a name lookup. Tests that need the server start their own.
#include <gtest/gtest.h>

#include "app/GameEntry.h"

namespace {

class OfflinePromotionServer : public ::testing::Environment {
 public:
  void SetUp() override { setPromotionServerUrl("http://127.0.0.1:9"); }
};

[[maybe_unused]] const auto* const kOffline =
    ::testing::AddGlobalTestEnvironment(new OfflinePromotionServer);

}  // namespace
