/*
 * Sends requests through a worker that keeps bodies in memory, and completes them from the main
 * thread queue. A request waits in pending_ under a fresh number and only that number travels with
 * the job, so the worker never holds the request itself. complete() trades the number back for the
 * request and runs its call-back.
 */
#include "gv/network/HttpClient.h"

#include <cmath>

#include "TransferWorker.h"
#include "gv/network/AddressPolicy.h"
#include "gv/stage/MainThreadQueue.h"
#include "gv/stage/Stage.h"

namespace gv {

namespace {
// Gives the holder, not the client, so destroyInstance() can empty it and a later getInstance()
// can fill it again.
std::unique_ptr<HttpClient>& sharedInstance() {
  static std::unique_ptr<HttpClient> instance;
  return instance;
}

long toMilliseconds(double seconds) { return seconds > 0 ? std::lround(seconds * 1000) : 0; }
}  // namespace

HttpClient* HttpClient::getInstance() {
  std::unique_ptr<HttpClient>& instance = sharedInstance();
  if (!instance) instance.reset(new HttpClient());
  return instance.get();
}

void HttpClient::destroyInstance() { sharedInstance().reset(); }

HttpClient::HttpClient() : worker_(std::make_unique<TransferWorker>()) {}

// Requests still pending are let go without their call-back being run.
HttpClient::~HttpClient() {
  alive_.reset();
  worker_.reset();  // joins the worker; nothing it had reaches a completion
  pending_.clear();
}

void HttpClient::send(HttpRequest* request) {
  if (request == nullptr) return;
  const uint64_t id = nextId_++;
  // Entered before the address check, because a refusal is completed by number too.
  pending_.emplace(id, request);
  request->markSent(connectTimeoutSeconds_, totalTimeoutSeconds_);
  const std::shared_ptr<MainThreadQueue>& queue = Stage::get().mainThreadQueue();
  std::weak_ptr<int> alive = alive_;
  std::string why;
  if (!AddressPolicy::permits(request->getUrl(), &why)) {
    queue->post([this, alive, id, why] {
      if (!alive.expired()) complete(id, 0, "", "refused address: " + why);
    });
    return;
  }
  auto work = std::make_shared<MainThreadQueue::Work>(queue);
  TransferJob job;
  job.url = request->getUrl();
  job.connectTimeoutMs = toMilliseconds(connectTimeoutSeconds_);
  job.totalTimeoutMs = toMilliseconds(totalTimeoutSeconds_);
  job.bodyLimit = request->getBodyLimit();
  job.done = [this, alive, id, work](TransferResult result) {
    work->post([this, alive, id, result = std::move(result)]() mutable {
      if (alive.expired()) return;
      // The status counts only with a whole answer: a 200 whose body broke off arrives as 0 with
      // the error text.
      complete(id, result.completed ? result.status : 0, std::move(result.body),
               std::move(result.error));
    });
  };
  worker_->add(std::move(job));
}

void HttpClient::complete(uint64_t id, long status, std::string body, std::string error) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  RefPtr<HttpRequest> request = std::move(it->second);
  // Erased before the call-back runs, so that one may send again and change pending_; the local
  // RefPtr keeps this request alive meanwhile.
  pending_.erase(it);
  RefPtr<HttpResponse> response(
      new HttpResponse(request.get(), status, std::move(body), std::move(error)));
  response->release();  // the RefPtr holds the only reference
  if (const HttpCompletion& completion = request->getResponseCallback())
    completion(this, response.get());
}

}  // namespace gv
