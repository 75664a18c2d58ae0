// One GET request for the HTTP client: an address, a tag the caller reads back, a size
// limit for the answer and the completion. Hold the completion's target weakly (see
// gv::weakCallback) when it may be gone before the answer comes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "gv/base/Ref.h"

namespace gv {

class HttpClient;
class HttpResponse;

using HttpCompletion = std::function<void(HttpClient* client, HttpResponse* response)>;

class HttpRequest : public Ref {
 public:
  static HttpRequest* create();  // autoreleased
  bool setUp() { return true; }

  void setUrl(std::string url) { url_ = std::move(url); }
  const std::string& getUrl() const { return url_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  const std::string& getTag() const { return tag_; }
  // An answer longer than this many bytes is a failure; 0 (the default) has no limit.
  void setBodyLimit(size_t bytes) { bodyLimit_ = bytes; }
  size_t getBodyLimit() const { return bodyLimit_; }
  void setResponseCallback(HttpCompletion completion) { completion_ = std::move(completion); }
  const HttpCompletion& getResponseCallback() const { return completion_; }
  // The time-outs the client sent it with (0 before it was sent).
  int getSentConnectTimeout() const { return sentConnectTimeout_; }
  double getSentTotalTimeout() const { return sentTotalTimeout_; }
  void markSent(int connectTimeoutSeconds, double totalTimeoutSeconds) {
    sentConnectTimeout_ = connectTimeoutSeconds;
    sentTotalTimeout_ = totalTimeoutSeconds;
  }

 private:
  std::string url_;
  std::string tag_;
  size_t bodyLimit_ = 0;
  HttpCompletion completion_;
  int sentConnectTimeout_ = 0;
  double sentTotalTimeout_ = 0;
};

}  // namespace gv
