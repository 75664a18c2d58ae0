// The downloader against a real loopback server: a unit lands under its destination name
// only whole, with a 2xx status and (when pictures are expected) as a picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "LoopbackHttpServer.h"
#include "PngBytes.h"
#include "gv/host/HeadlessHost.h"
#include "gv/network/Downloader.h"
#include "gv/service/FileUtils.h"
#include "gv/service/Log.h"

namespace gv::test {
namespace {

using Behaviour = LoopbackHttpServer::Behaviour;
namespace fs = std::filesystem;

// Gathers what the downloader's three callbacks report, so a test can check both what came and
// what did not.
struct Reports {
  std::vector<std::string> successes;  // "address -> path as identifier"
  std::vector<DownloadError> errors;
  int progress = 0;
};

// Gives each test its own loopback server, headless host and downloader. Downloads go into the
// host's writable folder, and stepping the host is what delivers their reports.
class DownloaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setLogEcho(false);
    host = std::make_unique<HeadlessHost>();
    folder = host->writableFolder();
    makeDownloader();
  }
  void TearDown() override {
    // The downloader goes first, since it was made on the running host and its callbacks write
    // into this fixture.
    downloader.reset();
    host.reset();
  }
  // The total time-out of one second bounds how long a server that never answers can hold up a
  // test.
  void makeDownloader() {
    downloader = std::make_unique<Downloader>();
    downloader->setConnectionTimeout(4);
    downloader->setTotalTimeout(1);
    downloader->onFileTaskSuccess = [this](const std::string& url, const std::string& path,
                                           const std::string& id) {
      // Joins the three values into one string, so a single comparison also catches swapped
      // arguments.
      reports.successes.push_back(url + " -> " + path + " as " + id);
    };
    downloader->onTaskError = [this](const DownloadError& error) {
      reports.errors.push_back(error);
    };
    downloader->onTaskProgress = [this](int64_t, int64_t, const std::string&, const std::string&) {
      ++reports.progress;
    };
  }
  // The address serves three times, as the map key, the source and the unit's own identifier,
  // which the error checks rely on. The folder and the file name are simply joined, so the
  // folder's path has to end with a separator.
  void download(const std::string& url, const std::string& file, const std::string& batch) {
    downloader->createDownloadFileTasks({{url, {url, folder + file, url}}}, batch);
  }
  // Every file of the writable folder but the store and the folder's lock.
  std::vector<std::string> files() const {
    // Leaves out the host's own files, so that an empty list means the downloader left nothing
    // behind, not even a part file.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name != "store.json" && name != FileUtils::kLockFileName) names.push_back(name);
    }
    // A directory is listed in no fixed order; sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Reads in binary so that picture bytes come back unchanged. A file that cannot be opened gives
  // an empty string, which fails the comparisons made here.
  std::string read(const std::string& file) const {
    std::ifstream in(folder + file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // Declared first and so destroyed last: the server outlives the host and the downloader that
  // talk to it.
  LoopbackHttpServer server;
  std::unique_ptr<HeadlessHost> host;
  std::unique_ptr<Downloader> downloader;
  std::string folder;
  Reports reports;
};

// Follows one good download from the request to the bytes on disk. The destination must be the
// only file left, which shows that no temporary name stays behind.
TEST_F(DownloaderTest, AWholePictureLandsUnderItsNameAndReportsItsBatch) {
  const std::string png = pngBytes(400, 400);
  server.put("/exit.png", png, "image/png");
  downloader->setExpectedContent(DownloadContent::Picture);
  download(server.url("/exit.png"), "exitImage.png", "exitLoader");
  EXPECT_TRUE(reports.successes.empty());  // never inside the call
  host->step(1);
  ASSERT_EQ(reports.successes.size(), 1u);
  EXPECT_EQ(reports.successes[0],
            server.url("/exit.png") + " -> " + folder + "exitImage.png as exitLoader");
  EXPECT_TRUE(reports.errors.empty());
  // The number of progress calls depends on how the bytes arrive, so only a minimum is checked.
  EXPECT_GE(reports.progress, 1);
  EXPECT_EQ(files(), std::vector<std::string>{"exitImage.png"});
  EXPECT_EQ(read("exitImage.png"), png);
}

// Each case fails at a different stage: by status, during the transfer, by time-out or by content.
// In all of them an existing file of the same name must stay as it was.
TEST_F(DownloaderTest, AFailedUnitLeavesNoFileAndKeepsTheOneBefore) {
  struct Case {
    const char* name;
    Behaviour behaviour;
    std::string body;
    DownloadError::Kind kind;
    long status;
  };
  const Case cases[] = {
      {"not found", Behaviour::NotFound, "", DownloadError::Kind::HttpStatus, 404},
      {"server error", Behaviour::ServerError, "", DownloadError::Kind::HttpStatus, 500},
      {"cut short", Behaviour::CutShort, pngBytes(300, 300), DownloadError::Kind::Network, 0},
      {"hangs", Behaviour::Hang, pngBytes(8, 8), DownloadError::Kind::Network, 0},
      {"a web page", Behaviour::Serve, "<html><body>Sign in to the Wi-Fi</body></html>",
       DownloadError::Kind::Content, 200},
  };
  downloader->setExpectedContent(DownloadContent::Picture);
  for (const Case& c : cases) {
    // Clears the reports of the case before, as the loop keeps one downloader.
    reports = {};
    std::string path = std::string("/") + c.name;
    std::replace(path.begin(), path.end(), ' ', '-');
    // Each body is announced as a PNG, even the web page, so that case can be caught by its bytes
    // and not by the declared type.
    server.put(path, c.body, "image/png", c.behaviour);
    // The temporary stream closes at the end of this statement, so the old picture is complete on
    // disk before the download starts.
    std::ofstream(folder + "adImage.png", std::ios::binary) << "the picture of an earlier run";
    download(server.url(path), "adImage.png", "promotionLoader");
    host->step(1);
    EXPECT_TRUE(reports.successes.empty()) << c.name;
    ASSERT_EQ(reports.errors.size(), 1u) << c.name;
    const DownloadError& error = reports.errors[0];
    EXPECT_EQ(error.kind, c.kind) << c.name << ": " << error.message;
    // A network failure may come before or after a status line, so its status is left unchecked.
    if (c.kind != DownloadError::Kind::Network) {
      EXPECT_EQ(error.httpStatus, c.status) << c.name;
    }
    EXPECT_EQ(error.batchId, "promotionLoader") << c.name;
    EXPECT_EQ(error.unit.srcUrl, server.url(path)) << c.name;
    EXPECT_EQ(error.unit.customId, server.url(path)) << c.name;
    EXPECT_EQ(error.unit.storagePath, folder + "adImage.png") << c.name;
    EXPECT_FALSE(error.message.empty()) << c.name;
    // One file, and the old one: the failed unit has removed its part file.
    EXPECT_EQ(files(), std::vector<std::string>{"adImage.png"}) << c.name;
    EXPECT_EQ(read("adImage.png"), "the picture of an earlier run") << c.name;
  }
}

// Three units that fail for different reasons: nobody listens, the scheme is not allowed, and the
// destination folder does not exist.
TEST_F(DownloaderTest, RefusedConnectionsAndAddressesAreErrorsWithoutAConnection) {
  download(LoopbackHttpServer::refusedUrl("/a.png"), "a.png", "thumbLoader");
  download("ftp://127.0.0.1/b.png", "b.png", "thumbLoader");
  download(server.url("/c.png"), "missing-folder/c.png", "thumbLoader");
  host->step(1);
  // Fatal, because the checks below index three entries.
  ASSERT_EQ(reports.errors.size(), 3u);
  // In the order the units started, though the last two failed before any connection.
  EXPECT_EQ(reports.errors[0].kind, DownloadError::Kind::Network);
  EXPECT_EQ(reports.errors[1].kind, DownloadError::Kind::Refused);
  EXPECT_EQ(reports.errors[2].kind, DownloadError::Kind::File);
  EXPECT_TRUE(files().empty());
  // The address itself was good. No hit on the server shows that the destination is checked before
  // a request goes out.
  EXPECT_EQ(server.hits("/c.png"), 0);
}

// The same kind of text that fails as a picture is stored here, because this test never asks for
// picture content.
TEST_F(DownloaderTest, AnyContentIsKeptWhenPicturesAreNotExpected) {
  server.put("/notes.txt", "plain words");
  download(server.url("/notes.txt"), "notes.txt", "notes");
  host->step(1);
  ASSERT_EQ(reports.successes.size(), 1u);
  EXPECT_EQ(read("notes.txt"), "plain words");
}

// The server holds its answer back, so the download is still under way when the downloader is
// destroyed.
TEST_F(DownloaderTest, DestroyingTheDownloaderDropsItsReportsAndItsPartFiles) {
  server.put("/slow.png", pngBytes(8, 8), "image/png", Behaviour::Hang);
  download(server.url("/slow.png"), "newImage.png", "thumbLoader");
  downloader.reset();
  // Two frames give a late report the chance to arrive; the callbacks must stay silent all the
  // same.
  host->step(2);
  EXPECT_TRUE(reports.successes.empty());
  EXPECT_TRUE(reports.errors.empty());
  EXPECT_TRUE(files().empty());
}

}  // namespace
}  // namespace gv::test
