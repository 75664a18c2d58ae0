/*
 * Sends the promotion GETs and holds two settings they use, the base address and the total
 * time-out, as state shared by the whole process. get() hands the time-outs to the shared client
 * just before each send, so a new value reaches only requests made after it was set.
 */
#include "bridge/PromotionServer.h"

#include "bridge/Promotion.h"
#include "gv/network/HttpClient.h"

#ifndef GV_PROMO_URL
#define GV_PROMO_URL "https://promo.quillworks.example"
#endif
#ifndef GV_PROMO_ALLOW_CLEARTEXT
#define GV_PROMO_ALLOW_CLEARTEXT 0
#endif

namespace {
constexpr double kDefaultTotalTimeoutSeconds = 10;
double totalTimeout = kDefaultTotalTimeoutSeconds;

std::string& base() {
  static std::string url = GV_PROMO_URL;
  return url;
}
}  // namespace

const std::string& PromotionServer::baseUrl() { return base(); }

void PromotionServer::setBaseUrl(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  base() = std::move(url);
}

bool PromotionServer::cleartextAllowed() { return GV_PROMO_ALLOW_CLEARTEXT != 0; }

double PromotionServer::totalTimeoutSeconds() { return totalTimeout; }
void PromotionServer::setTotalTimeout(double seconds) {
  // Zero, a negative number and NaN all fall back to 10 s.
  totalTimeout = seconds > 0 ? seconds : kDefaultTotalTimeoutSeconds;
}

void PromotionServer::get(const std::string& url, size_t bodyLimit, gv::HttpCompletion completion) {
  gv::HttpClient* client = gv::HttpClient::getInstance();
  // Before the send: a request takes its time-outs when it starts.
  client->setTimeoutForConnect(Promotion::kConnectTimeoutSeconds);
  client->setTimeoutForTotal(totalTimeoutSeconds());
  gv::HttpRequest* request = gv::HttpRequest::create();
  request->setUrl(url);
  request->setTag(Promotion::kTag);
  request->setBodyLimit(bodyLimit);
  request->setResponseCallback(std::move(completion));
  client->send(request);
  client->setTimeoutForConnect(Promotion::kConnectTimeoutSeconds);
}
