// The engine's HTTP client: GET requests on a worker thread, answers on the main thread.
// One shared instance, made on first use; destroyInstance() shuts it down (the stage does
// when it goes) and drops every request in flight: their completions never run. The next
// getInstance() makes a fresh one.
//
// A completion runs at the start of a tick, with the other main-thread work (never on the
// worker, never inside send), even for an address refused at once. Every request has a
// connection time-out and a total time-out, taken when it is sent: a server that accepts
// and then goes silent fails after the total time-out.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "gv/base/RefPtr.h"
#include "gv/network/HttpRequest.h"
#include "gv/network/HttpResponse.h"

namespace gv {

class TransferWorker;
struct TransferResult;

class HttpClient {
 public:
  static constexpr int kDefaultConnectTimeoutSeconds = 30;
  static constexpr double kDefaultTotalTimeoutSeconds = 10;

  static HttpClient* getInstance();
  static void destroyInstance();

  // Sends `request` (retained until its completion has run). Addresses AddressPolicy
  // refuses fail without a connection.
  void send(HttpRequest* request);

  void setTimeoutForConnect(int seconds) { connectTimeoutSeconds_ = seconds; }
  int getTimeoutForConnect() const { return connectTimeoutSeconds_; }
  void setTimeoutForTotal(double seconds) { totalTimeoutSeconds_ = seconds; }
  double getTimeoutForTotal() const { return totalTimeoutSeconds_; }
  // Requests sent and not yet completed.
  size_t pendingCount() const { return pending_.size(); }

  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

 private:
  HttpClient();
  void complete(uint64_t id, long status, std::string body, std::string error);

  std::unique_ptr<TransferWorker> worker_;
  std::map<uint64_t, RefPtr<HttpRequest>> pending_;  // main thread only
  uint64_t nextId_ = 1;
  int connectTimeoutSeconds_ = kDefaultConnectTimeoutSeconds;
  double totalTimeoutSeconds_ = kDefaultTotalTimeoutSeconds;
  // Tasks on the main thread's queue check it before they touch the client.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace gv
