// Where the promotion feed's server is: a base address (scheme and host) from the build
// (GV_PROMO_URL, https) that the runner may replace (--promo-url), and the two fixed paths
// under it. Plain http goes only to a loopback host unless the build allows cleartext
// (GV_PROMO_ALLOW_CLEARTEXT); the engine's AddressPolicy enforces it.
#pragma once

#include <cstddef>
#include <string>

#include "gv/network/HttpRequest.h"

class PromotionServer {
 public:
  static constexpr const char* kRulesPath =
      "/quillworks_extra/universal/start_universal_portrait.txt";
  static constexpr const char* kExitListPath = "/quillworks_extra/universal/back_exit.xml";

  static const std::string& baseUrl();
  // A trailing "/" is dropped, so the paths join cleanly.
  static void setBaseUrl(std::string url);
  static bool cleartextAllowed();
  // How long a request or a download of the feed may take in all (10 s unless set), so a
  // server that accepts and then goes silent still ends in a failure.
  static double totalTimeoutSeconds();
  static void setTotalTimeout(double seconds);

  // A GET of `url` as every promotion request is sent: tagged "Get Response", a 4 s
  // connection time-out, the total time-out above, answers over `bodyLimit` bytes failing.
  static void get(const std::string& url, size_t bodyLimit, gv::HttpCompletion completion);

  static std::string rulesUrl() { return baseUrl() + kRulesPath; }
  static std::string exitListUrl() { return baseUrl() + kExitListPath; }
};
