// The HTTP client against a real loopback server on the headless host: answers arrive on
// the main thread on the frame after the request, whatever the network did.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "LoopbackHttpServer.h"
#include "gv/base/AutoreleasePool.h"
#include "gv/base/WeakRef.h"
#include "gv/host/HeadlessHost.h"
#include "gv/network/HttpClient.h"
#include "gv/node/Node.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"

namespace gv::test {
namespace {

using Behaviour = LoopbackHttpServer::Behaviour;

// A copy of what the callback saw, since the response is read only inside it. The status starts at
// -1 to tell an untouched answer from 0, which the client gives when a request failed without a
// usable status.
struct Answer {
  long status = -1;
  bool succeeded = false;
  std::string body;
  std::string tag;
  std::string error;
  std::thread::id thread;
};

// The client is a shared instance, so its time-outs are set again for each test. The one-second
// total keeps the silent-server cases short.
class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setLogEcho(false);
    host = std::make_unique<HeadlessHost>();
    HttpClient::getInstance()->setTimeoutForConnect(4);
    HttpClient::getInstance()->setTimeoutForTotal(1);
  }
  void TearDown() override { host.reset(); }

  // The callback stores into the caller's variable by reference, so that variable has to live
  // until the answer has come or the request has been dropped. An empty optional means that no
  // answer was delivered.
  void send(const std::string& url, std::optional<Answer>& into, size_t limit = 0) {
    HttpRequest* request = HttpRequest::create();
    request->setUrl(url);
    request->setTag("Get Response");
    request->setBodyLimit(limit);
    request->setResponseCallback([&into](HttpClient*, HttpResponse* response) {
      into = Answer{response->getResponseCode(), response->isSucceed(),
                    response->getResponseData(), response->getHttpRequest()->getTag(),
                    response->getErrorBuffer(),  std::this_thread::get_id()};
    });
    HttpClient::getInstance()->send(request);
  }

  // Declared before the host and so destroyed after it, which keeps the server there while the
  // host shuts down.
  LoopbackHttpServer server;
  std::unique_ptr<HeadlessHost> host;
};

TEST_F(HttpClientTest, AnswerArrivesOnTheMainThreadOnTheNextFrameNeverInsideSend) {
  server.put("/rules.txt", "a=on|b=off");
  std::optional<Answer> answer;
  send(server.url("/rules.txt"), answer);
  // Even a loopback answer that is long back waits for the frame.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The answer has had 50 ms to arrive, yet nothing may be delivered until a frame runs.
  EXPECT_FALSE(answer);
  host->step(1);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_TRUE(answer->succeeded);
  EXPECT_EQ(answer->body, "a=on|b=off");
  EXPECT_EQ(answer->tag, "Get Response");
  // The callback noted its own thread; it has to be the one that steps the host.
  EXPECT_EQ(answer->thread, std::this_thread::get_id());
  EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 0u);
}

// Sets the two ways of running frames against each other: a bare stage tick goes on without the
// answer, while the host's step waits until the request has ended, here by its time-out.
TEST_F(HttpClientTest, TheWindowPlayersFramesNeverWaitForTheNetwork) {
  server.put("/slow.txt", "late", "text/plain", Behaviour::Hang);
  std::optional<Answer> answer;
  send(server.url("/slow.txt"), answer);
  // Frames as the window player runs them: straight on the stage, no settling. Had they
  // waited, the 1 s total time-out would have ended the request by now.
  for (int i = 0; i < 5; ++i) host->stage().tick(1.0 / 30);
  EXPECT_FALSE(answer);
  host->step(1);  // the host's frame lets it settle
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->succeeded);
}

// A transfer that breaks off must not hand over the part that arrived. An error status keeps its
// body, but that is the page the server wrote for it.
TEST_F(HttpClientTest, EveryFaultIsAFailureWithoutAPartialBody) {
  struct Case {
    const char* name;
    Behaviour behaviour;
    long status;
    bool bodyKept;  // the server's own page for an error status
  };
  const Case cases[] = {
      {"not found", Behaviour::NotFound, 404, true},
      {"server error", Behaviour::ServerError, 500, true},
      {"cut short", Behaviour::CutShort, 0, false},
      {"silent past the total time-out", Behaviour::Hang, 0, false},
  };
  for (const Case& c : cases) {
    std::string path = std::string("/") + c.name;
    std::replace(path.begin(), path.end(), ' ', '-');
    // The body is a long run of one letter, so any piece of it that leaked into an answer is found
    // by the search for three of them below.
    server.put(path, std::string(4000, 'x'), "text/plain", c.behaviour);
    std::optional<Answer> answer;
    const auto before = std::chrono::steady_clock::now();
    send(server.url(path), answer);
    host->step(1);
    ASSERT_TRUE(answer) << c.name;
    // 0 stands for a request that did not complete, even when, as in the cut-short case, the
    // server had begun to answer.
    EXPECT_EQ(answer->status, c.status) << c.name;
    EXPECT_FALSE(answer->succeeded) << c.name;
    EXPECT_EQ(!answer->body.empty(), c.bodyKept) << c.name;
    EXPECT_EQ(answer->body.find("xxx"), std::string::npos) << c.name;
    if (c.behaviour == Behaviour::Hang) {
      // Shows that the request really ran until its one-second limit; the 100 ms less leave room
      // for timer differences.
      EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(900));
      EXPECT_FALSE(answer->error.empty());
    }
  }
}

// The same body of 70000 bytes fails with a limit of 65536 and passes with one of 70000, so the
// limit itself is still allowed.
TEST_F(HttpClientTest, RefusedConnectionOverLongBodyAndForbiddenSchemeFail) {
  server.put("/long.txt", std::string(70000, 'y'));
  std::optional<Answer> refused, tooLong, withinLimit, ftp;
  send(LoopbackHttpServer::refusedUrl("/rules.txt"), refused);
  send(server.url("/long.txt"), tooLong, 65536);
  send(server.url("/long.txt"), withinLimit, 70000);
  send("ftp://127.0.0.1/rules.txt", ftp);
  // The four requests are in flight together, and one step settles them all.
  host->step(1);
  // Holds pointers to the optionals, so the first star gives the optional, whose test asks whether
  // an answer came at all.
  for (const auto* answer : {&refused, &tooLong, &ftp}) {
    ASSERT_TRUE(*answer);
    EXPECT_EQ((*answer)->status, 0);
    EXPECT_TRUE((*answer)->body.empty());
    EXPECT_FALSE((*answer)->error.empty());
  }
  ASSERT_TRUE(withinLimit);
  EXPECT_EQ(withinLimit->body.size(), 70000u);
}

// The time-outs are copied into the request by send: 7 and 3 stay with it although the client is
// set to 4 right afterwards.
TEST_F(HttpClientTest, ARequestTakesTheTimeOutsSetBeforeItIsSent) {
  server.put("/a.txt", "a");
  HttpClient* client = HttpClient::getInstance();
  client->setTimeoutForConnect(7);
  client->setTimeoutForTotal(3);
  // Held by a counted handle, because the request is still read after it was given to the client.
  RefPtr<HttpRequest> request = HttpRequest::create();
  request->setUrl(server.url("/a.txt"));
  client->send(request);
  client->setTimeoutForConnect(4);  // too late for this request
  EXPECT_EQ(request->getSentConnectTimeout(), 7);
  EXPECT_EQ(request->getSentTotalTimeout(), 3);
  // Lets the request finish before the test ends.
  host->step(1);
}

// Shutting down must neither wait for the silent server nor call back later, and the next
// getInstance() has to work as a new client.
TEST_F(HttpClientTest, ShutDownDropsWhatIsInFlightAndTheNextUseStartsAfresh) {
  server.put("/slow.txt", "late", "text/plain", Behaviour::Hang);
  server.put("/fast.txt", "fresh");
  std::optional<Answer> dropped, fresh;
  send(server.url("/slow.txt"), dropped);
  const auto before = std::chrono::steady_clock::now();
  HttpClient::destroyInstance();
  // Waiting for the request would take the full second of its time-out, so less than 900 ms shows
  // that it was broken off.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(900));
  host->step(2);
  EXPECT_FALSE(dropped);
  send(server.url("/fast.txt"), fresh);
  host->step(1);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->body, "fresh");
  // The fixture's own connect time-out went with the old instance; the new one starts from the
  // default.
  EXPECT_EQ(HttpClient::getInstance()->getTimeoutForConnect(),
            HttpClient::kDefaultConnectTimeoutSeconds);
}

// A screen-like owner of a request; the answer may come after it is gone.
class Asker : public Node {
 public:
  // The node comes back autoreleased, so without a handle it lives until the pool is drained.
  static Asker* create(int* heard, bool* destroyed) {
    return createAutoreleased<Asker>(heard, destroyed);
  }
  Asker(int* heard, bool* destroyed) : heard_(heard), destroyed_(destroyed) {}
  // Writes through a pointer to the test's variable, which therefore has to outlive the node.
  ~Asker() override { *destroyed_ = true; }
  void onAnswer(HttpClient*, HttpResponse*) { ++*heard_; }

 private:
  int* heard_;
  bool* destroyed_;
};

// Sends the same request with the owner kept and with the owner released, and counts how often its
// method is called: once and not at all.
TEST_F(HttpClientTest, AnAnswerWhoseOwnerIsGoneIsDropped) {
  server.put("/exit.xml", "<ids>a.b,c.d,e.f,g.h</ids>");
  struct Case {
    const char* name;
    bool ownerKept;
    int heard;
  };
  for (const Case& c : {Case{"owner kept", true, 1}, Case{"owner gone", false, 0}}) {
    // Both variables are declared before the owner, so they are still there when its destructor
    // writes to them.
    int heard = 0;
    bool destroyed = false;
    RefPtr<Asker> owner = Asker::create(&heard, &destroyed);
    // Without the drain the pool would keep the node alive after the reset below, and the case of
    // the lost owner would test nothing.
    AutoreleasePool::current().drain();  // the handle holds the only reference
    HttpRequest* request = HttpRequest::create();
    request->setUrl(server.url("/exit.xml"));
    // The callback holds the owner weakly: it does not keep the node alive, and it drops the
    // answer once the node is gone.
    request->setResponseCallback(weakCallback(owner.get(), &Asker::onAnswer));
    HttpClient::getInstance()->send(request);
    if (!c.ownerKept) owner.reset();
    host->step(1);
    // Confirms the set-up as well as the result, for a count of 0 says something only if the owner
    // was really destroyed.
    EXPECT_EQ(destroyed, !c.ownerKept) << c.name;
    EXPECT_EQ(heard, c.heard) << c.name;
  }
}

}  // namespace
}  // namespace gv::test
