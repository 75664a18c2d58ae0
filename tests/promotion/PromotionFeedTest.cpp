// The feed against a real loopback server: the stored settings each answer gives, the
// pictures in the writable folder, and what a fault leaves behind.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "PictureBytes.h"
#include "PromotionFixture.h"
#include "gv/network/HttpClient.h"

namespace gv::test {
namespace {

// Holds back one of the feed's two requests by setting the flags under which the feed takes its
// picture as already there. The helpers write to the store, so they come after restart() and
// before startFeed().
class PromotionFeed : public PromotionFixture {
 protected:
  // Only the rules text is asked for while the exit picture is on disk.
  void askOnlyForRules() { store().setBool(stored::downloadExitImageComplete.key, true); }
  // Only the exit list is asked for while the promotion picture is on disk and loading.
  void askOnlyForExitList() {
    // Both are needed: with laodingImages false the feed asks for the rules even when the
    // promotion picture is on disk, which EachPictureDownloadsAtMostOncePerProcess makes use of.
    store().setBool(stored::downloadAdImageComplete.key, true);
    store().setBool(stored::laodingImages.key, true);
  }
  std::string exitList(const std::string& image) {
    return "<ids>com.a,com.b,com.c,com.d</ids><img>" + image + "</img>";
  }
};

TEST_F(PromotionFeed, RulesTextsGiveTheirStoredSettings) {
  const std::string thumb = "/thumb.png", promo = "/promo.png";
  servePicture(thumb, 240);
  servePicture(promo, 640);
  struct Case {
    const char* name;
    std::string text;
    bool stored;  // kept as "rulesMetaResponce"
    // A refused text leaves the defaults 2, 5 and 1. The rows that are not UTF-8 or over 64 kB
    // send 9 in all three fields, so a part taken over by mistake would show.
    int useCase, load, show;
    bool laodingImages;
    int pictures;  // downloads started
  };
  const std::string t = server.url(thumb), p = server.url(promo);
  // The text is split at | and must have at least nine fields; a field's value is what follows its
  // last =, so c=x=y=4 gives 4. A value without digits gives the default, as 2 for c=soon, and one
  // past int is cut to 2147483647. A picture address in a tenth field starts no download.
  const Case cases[] = {
      {"the example", "a=on|b=off|c=3|d=5|e=1|f=w,x,y,z|g=|h=k|i=", true, 3, 5, 1, true, 0},
      {"three =", "a=on|b=off|c=x=y=4|d=6|e=2|f=w,x,y,z|g=|h=k|i=", true, 4, 6, 2, true, 0},
      {"a number without digits", "a|b|c=soon|d=7|e=x|f|g|h|i", true, 2, 7, 1, true, 0},
      {"two pictures", "a|b|c=1|d=2|e=3|f|g=" + t + "|h=com.x.y|i=" + p, true, 1, 2, 3, true, 2},
      {"more fields", "a|b|c=1|d=2|e=3|f=1,2,3,4,5|g=|h|i=|j=" + p, true, 1, 2, 3, true, 0},
      {"negative pacing, kept as given", "a|b|c=2|d=-5|e=-5|f|g|h|i", true, 2, -5, -5, true, 0},
      {"pacing past int", "a|b|c=2|d=99999999999|e=2147483647|f|g|h|i", true, 2, 2147483647,
       2147483647, true, 0},
      {"not UTF-8", "a|b|c=9|d=9|e=9|f=caf\xe9,x,y,z|g=|h=k|i=", false, 2, 5, 1, false, 0},
      {"UTF-8 beyond ASCII", "a|b|c=1|d=2|e=3|f=caf\xc3\xa9,x,y,z|g=|h=k|i=", true, 1, 2, 3, true,
       0},
      {"eight fields", "a=on|b=off|c=3|d=5|e=1|f=w,x,y,z|g=|h=k", false, 2, 5, 1, false, 0},
      {"a captive portal's page", "<html><body>Sign in</body></html>", false, 2, 5, 1, false, 0},
      {"over 64 kB", "a|b|c=9|d=9|e=9|f|g|h|i" + std::string(70000, ' '), false, 2, 5, 1, false, 0},
  };
  for (const Case& c : cases) {
    restart();  // a fresh run for each text
    const int picturesBefore = server.hits(thumb) + server.hits(promo);
    askOnlyForRules();
    serveRules(c.text);
    startFeed();
    EXPECT_EQ(exitListHits(), 0) << c.name;
    EXPECT_EQ(text(stored::rulesMetaResponce), c.stored ? c.text : "NULL") << c.name;
    EXPECT_EQ(number(stored::useCase), c.useCase) << c.name;
    EXPECT_EQ(number(stored::load), c.load) << c.name;
    EXPECT_EQ(number(stored::show), c.show) << c.name;
    // True for each accepted text, also when it names no picture: the flag says that the rules
    // were taken, not that a download runs.
    EXPECT_EQ(flag(stored::laodingImages), c.laodingImages) << c.name;
    EXPECT_EQ(server.hits(thumb) + server.hits(promo) - picturesBefore, c.pictures) << c.name;
    EXPECT_EQ(Promotion::instance()->isRulesParsed(), c.stored) << c.name;
    if (!c.stored) {
      EXPECT_EQ(feedLog().size(), 1u) << c.name;
      EXPECT_EQ(files(), std::vector<std::string>{}) << c.name;
    }
  }
}

TEST_F(PromotionFeed, TheExampleRulesSetTheSwitchesAndTheList) {
  askOnlyForRules();
  serveRules("a=on|b=off|c=3|d=5|e=1|f=w,x,y,z|g=|h=k|i=");
  startFeed();
  // The table above covers the store; here the same text is read back from the feed object.
  // Counted from 0, h is field 7, so getField7Value gives k.
  const Promotion* feed = Promotion::instance();
  EXPECT_TRUE(feed->isFirstSwitchOn());
  EXPECT_FALSE(feed->isSecondSwitchOn());
  EXPECT_EQ(feed->getPromotedList(), (std::array<std::string, 4>{"w", "x", "y", "z"}));
  EXPECT_EQ(feed->getField7Value(), "k");
  // The empty g and i start no download, and a path is stored when its download starts.
  EXPECT_EQ(text(stored::adImagePath), "NULL");
  EXPECT_EQ(text(stored::newImagePath), "NULL");
}

TEST_F(PromotionFeed, ExitListsGiveTheirStoredSettings) {
  const std::string good = servePicture("/exit.png", 400);
  struct Case {
    const char* name;
    std::string text;
    bool stored;        // kept as "rulesExitMetaResponce"
    bool downloaded;    // "exitImage.png" whole, its flag set
    bool skippedImage;  // a log line says why the address was not fetched
  };
  // Repeated tags and extra fields do no harm, and the first four names are the ids. Fewer than
  // four, or a text that is not UTF-8, refuses the whole answer. A missing or barred image address
  // does not: the ids are kept and just the picture is skipped. Cleartext is barred for other
  // hosts, while the loopback server's address passes.
  const Case cases[] = {
      {"the example", exitList(good), true, true, false},
      {"tags three times",
       "<ids><ids><ids>com.a,com.b,com.c,com.d</ids></ids></ids><img><img><img>" + good + "</img>",
       true, true, false},
      {"extra fields", exitList(good) + ",com.e,com.f,com.g,com.h,com.i,com.j", true, true, false},
      {"no image", "<ids>com.a,com.b,com.c,com.d</ids>", true, false, true},
      {"an ftp image", exitList("ftp://127.0.0.1/exit.png"), true, false, true},
      {"a cleartext image off loopback", exitList("http://promo.example.com/exit.png"), true, false,
       true},
      {"a captive portal's page", "<html><body>Sign in</body></html>", false, false, false},
      {"three names", "<ids>com.a,com.b,com.c</ids><img>" + good + "</img>", false, false, false},
      {"not UTF-8", "<ids>com.\xe9,com.b,com.c,com.d</ids><img>" + good + "</img>", false, false,
       false},
  };
  for (const Case& c : cases) {
    restart();
    askOnlyForExitList();
    serveExitList(c.text);
    startFeed();
    EXPECT_EQ(rulesHits(), 0) << c.name;
    EXPECT_EQ(text(stored::rulesExitMetaResponce), c.stored ? c.text : "NULL") << c.name;
    EXPECT_EQ(flag(stored::downloadExitImageComplete), c.downloaded) << c.name;
    EXPECT_EQ(text(stored::exitImagePath), c.downloaded ? inWritable("exitImage.png") : "NULL")
        << c.name;
    EXPECT_EQ(files(),
              c.downloaded ? std::vector<std::string>{"exitImage.png"} : std::vector<std::string>{})
        << c.name;
    // askOnlyForExitList had set this flag, so a refused exit list is what clears it.
    EXPECT_EQ(flag(stored::laodingImages), c.stored) << c.name;
    EXPECT_EQ(Promotion::instance()->isExitListParsed(), c.stored) << c.name;
    if (c.stored) {
      EXPECT_EQ(Promotion::instance()->getExitIds(),
                (std::array<std::string, 4>{"com.a", "com.b", "com.c", "com.d"}))
          << c.name;
    }
    const std::vector<std::string> log = feedLog();
    EXPECT_EQ(log.size(), c.downloaded ? 0u : 1u) << c.name;
    if (c.skippedImage && !log.empty()) {
      EXPECT_NE(log[0].find("skipping the exit picture"), std::string::npos) << log[0];
    }
  }
}

TEST_F(PromotionFeed, AllThreePicturesLandAndReportInTheOrderTheyStarted) {
  serveExitList(exitList(servePicture("/exit.png", 400)));
  serveRules("a=on|b=on|c=1|d=4|e=2|f=com.p,com.q,com.r,com.s|g=" +
             servePicture("/thumb.png", 240) + "|h=com.p|i=" + servePicture("/promo.png", 640));
  // Called directly and stepped by hand, so that the moment between the start of the downloads and
  // their reports can be looked at.
  Promotion::instance()->callForLinks();
  host->step(1);  // both answers: the three downloads start
  // The paths are stored when the downloads start, before a report has come, so a path alone does
  // not mean that its file is there.
  EXPECT_EQ(text(stored::exitImagePath), inWritable("exitImage.png"));
  EXPECT_EQ(text(stored::newImagePath), inWritable("newImage.png"));
  EXPECT_EQ(text(stored::adImagePath), inWritable("adImage.png"));
  EXPECT_EQ(Promotion::instance()->getReportCount(), 0);
  // Leaves just the writes of the reports in the trace. They must come as exit picture, thumbnail,
  // promotion picture, which is neither the order of the file names nor that of the sizes.
  host->trace().clear();
  host->step(1);  // their reports
  EXPECT_EQ(Promotion::instance()->getReportCount(), 3);
  std::vector<std::string> writes;
  for (const TraceEvent& event : host->trace().find("store"))
    writes.push_back(event.name + "=" + event.value);
  EXPECT_EQ(writes, (std::vector<std::string>{"downloadExitImageComplete=true",
                                              "downloadThumbImageComplete=true",
                                              "downloadAdImageComplete=true"}));
  EXPECT_EQ(files(), (std::vector<std::string>{"adImage.png", "exitImage.png", "newImage.png"}));
  EXPECT_TRUE(flag(stored::laodingImages));
  EXPECT_TRUE(feedLog().empty());
}

TEST_F(PromotionFeed, AnAnswerThatIsNoAnswerOnlyStopsTheLoading) {
  struct Case {
    const char* name;
    Behaviour behaviour;
    bool refused;
  };
  const Case cases[] = {
      {"not found", Behaviour::NotFound, false},
      {"server error", Behaviour::ServerError, false},
      {"cut short", Behaviour::CutShort, false},
      {"silent past the time-out", Behaviour::Hang, false},
      {"connection refused", Behaviour::Serve, true},
  };
  for (const Case& c : cases) {
    restart();
    // This local hides the fixture's text(), hence this->text below. It holds c=1, so a useCase
    // still at 2 shows that no part of a failed or cut answer was used.
    const std::string text = "a=on|b=on|c=1|d=4|e=2|f=w,x,y,z|g=|h=k|i=";
    serveRules(text, c.behaviour);
    serveExitList(exitList(servePicture("/exit.png", 400)), c.behaviour);
    if (c.refused) {
      const std::string refused = LoopbackHttpServer::refusedUrl("");
      PromotionServer::setBaseUrl(refused);
    }
    startFeed();
    EXPECT_FALSE(flag(stored::laodingImages)) << c.name;
    EXPECT_EQ(this->text(stored::rulesMetaResponce), "NULL") << c.name;
    EXPECT_EQ(this->text(stored::rulesExitMetaResponce), "NULL") << c.name;
    EXPECT_EQ(number(stored::useCase), 2) << c.name;
    EXPECT_EQ(server.hits("/exit.png"), 0) << c.name;
    EXPECT_TRUE(files().empty()) << c.name;
    EXPECT_EQ(feedLog().size(), 2u) << c.name;
  }
}

TEST_F(PromotionFeed, AFailedPictureLeavesNoFileAndNoFlag) {
  struct Case {
    const char* name;
    Behaviour behaviour;
    std::string body;
  };
  // The server labels each body image/png, so the bytes decide, and an SVG or a JPEG is refused
  // like the garbage. The 9000 x 2 picture has few pixels and fails by its width alone. The
  // garbage string gives its length, 16, since without it the text would end at the zero byte
  // after 13.
  const Case cases[] = {
      {"not found", Behaviour::NotFound, ""},
      {"server error", Behaviour::ServerError, ""},
      {"cut short", Behaviour::CutShort, pngBytes(400, 400)},
      {"silent past the time-out", Behaviour::Hang, pngBytes(400, 400)},
      {"a web page", Behaviour::Serve, "<html><body>Sign in</body></html>"},
      {"a PNG header claiming 20000 x 20000", Behaviour::Serve, pngHeaderOnly(20000, 20000)},
      {"a whole 20000 x 20000 PNG", Behaviour::Serve, wholePng(20000, 20000)},
      {"a whole 9000 x 2 PNG, wider than a texture may be", Behaviour::Serve, pngBytes(9000, 2)},
      {"a PNG whose pixel data is damaged", Behaviour::Serve, damaged(pngBytes(400, 400))},
      {"an SVG", Behaviour::Serve, svgBytes()},
      {"a JPEG", Behaviour::Serve, jpegBytes(400, 400)},
      {"garbage", Behaviour::Serve, std::string("\x89PNG garbage \x00\x01\x02", 16)},
  };
  for (const Case& c : cases) {
    restart();
    askOnlyForExitList();
    server.put("/exit.png", c.body, "image/png", c.behaviour);
    serveExitList(exitList(server.url("/exit.png")));
    startFeed();
    EXPECT_EQ(Promotion::instance()->getReportCount(), 1) << c.name;
    EXPECT_FALSE(flag(stored::downloadExitImageComplete)) << c.name;
    // The first error report clears the exit list.
    EXPECT_EQ(text(stored::rulesExitMetaResponce), "NULL") << c.name;
    // The path was stored when the download started and is not taken back on failure, so the flag
    // and not the path says whether the picture can be used.
    EXPECT_EQ(text(stored::exitImagePath), inWritable("exitImage.png")) << c.name;
    EXPECT_TRUE(files().empty()) << c.name;
    const std::vector<std::string> log = feedLog();
    EXPECT_EQ(log.size(), 1u) << c.name;
    if (!log.empty()) {
      EXPECT_NE(log[0].find("exitLoader"), std::string::npos) << log[0];
    }
  }
}

// A picture is measured from its header before a byte of it is decoded: one claiming more
// than a texture may hold costs nothing, whether its body is there or not.
TEST_F(PromotionFeed, PicturesTooLargeForATextureCostNoMemory) {
  serveExitList(exitList(server.url("/exit.png")));
  server.put("/exit.png", pngHeaderOnly(20000, 20000), "image/png");
  server.put("/promo.png", wholePng(20000, 20000), "image/png");
  serveRules("a|b|c=1|d=2|e=3|f|g=|h|i=" + server.url("/promo.png"));
  startFeed();
  EXPECT_EQ(Promotion::instance()->getReportCount(), 2);
  EXPECT_FALSE(flag(stored::downloadExitImageComplete));
  EXPECT_FALSE(flag(stored::downloadAdImageComplete));
  EXPECT_TRUE(files().empty());
  // The peak is that of the whole process so far, so tests run earlier in it count too. Even at
  // one byte a pixel, 20000 x 20000 would decode to 400 MB, twice the bound.
  const uint64_t peak = peakResidentBytes();
  std::printf("peak resident memory: %.1f MB\n", double(peak) / 1e6);
  EXPECT_LT(peak, uint64_t{200} * 1000 * 1000);
}

TEST_F(PromotionFeed, ErrorReportsClearTheTextsByTheirOrderNotByWhichPictureFailed) {
  askOnlyForRules();
  // Put there by hand, since the first start does not ask for the exit list: the flag says its
  // picture is on disk. That lets the test see which text an error report clears.
  store().setString(stored::rulesExitMetaResponce.key, "an exit list of an earlier answer");
  serveRules("a|b|c=1|d=2|e=3|f|g=" + server.url("/missing-thumb.png") +
             "|h|i=" + server.url("/missing-promo.png"));
  serveExitList(exitList(server.url("/missing-exit.png")));
  startFeed();
  // Two pictures of the rules failed; neither was the exit picture.
  EXPECT_EQ(Promotion::instance()->getReportCount(), 2);
  // The first error report clears the exit list and the exit picture's flag, the second the rules
  // text, though it was the thumbnail and the promotion picture that failed.
  EXPECT_EQ(text(stored::rulesExitMetaResponce), "NULL");
  EXPECT_FALSE(flag(stored::downloadExitImageComplete));
  EXPECT_EQ(text(stored::rulesMetaResponce), "NULL");
  EXPECT_FALSE(flag(stored::downloadAdImageComplete));

  // The exit picture is now missing, so the next start asks for the exit list; a third
  // error changes nothing.
  startFeed();
  // The count runs on over both starts. The second start adds one report, for the exit picture:
  // the two pictures of the rules were tried before and are not tried again.
  EXPECT_EQ(Promotion::instance()->getReportCount(), 3);
  EXPECT_EQ(text(stored::rulesExitMetaResponce), exitList(server.url("/missing-exit.png")));
  EXPECT_NE(text(stored::rulesMetaResponce), "NULL");  // the rules came again
}

TEST_F(PromotionFeed, EachPictureDownloadsAtMostOncePerProcess) {
  askOnlyForRules();
  const std::string first = servePicture("/promo-1.png", 64);
  const std::string second = servePicture("/promo-2.png", 64);
  serveRules("a|b|c=1|d=2|e=3|f|g=|h|i=" + first);
  startFeed();
  EXPECT_TRUE(flag(stored::downloadAdImageComplete));
  // A new address for the same picture: the text is taken, as c=7 shows, but the limit holds for
  // the picture and not for its address, so the second file is not fetched.
  serveRules("a|b|c=7|d=2|e=3|f|g=|h|i=" + second);
  store().setBool(stored::laodingImages.key, false);  // so the rules are asked for again
  startFeed();
  EXPECT_EQ(number(stored::useCase), 7);  // re-parsed and re-stored
  EXPECT_EQ(server.hits("/promo-1.png"), 1);
  EXPECT_EQ(server.hits("/promo-2.png"), 0);
}

TEST_F(PromotionFeed, TheFirstRequestOfAFreshClientAlreadyEndsByTheFeedsTimeOut) {
  // The next getInstance() makes a new client, so the feed has to set its time-outs before its
  // first request goes out; set later, this request would wait by the defaults.
  HttpClient::destroyInstance();  // a client on its long defaults
  askOnlyForRules();
  serveRules("a|b|c=1|d=2|e=3|f|g=|h|i=", Behaviour::Hang);
  const auto before = std::chrono::steady_clock::now();
  startFeed(1);
  const auto waited = std::chrono::steady_clock::now() - before;
  // The lower bound shows that the request hung until its time-out instead of failing at once.
  // Both bounds are real time from the steady clock, not the host's frames.
  EXPECT_GE(waited, std::chrono::milliseconds(900));
  EXPECT_LT(waited, std::chrono::seconds(5));  // not the client's default of 10 s
  EXPECT_FALSE(flag(stored::laodingImages));
  EXPECT_EQ(HttpClient::getInstance()->getTimeoutForConnect(), Promotion::kConnectTimeoutSeconds);
}

}  // namespace
}  // namespace gv::test
