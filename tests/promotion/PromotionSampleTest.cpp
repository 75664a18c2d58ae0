// The feed against tools/promoserve serving the sample promotion data, as a person plays
// it: the three pictures arrive whole and at the sizes the dialog and the menu cut.
#include <SDL_image.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "PromotionFixture.h"

extern char** environ;

namespace gv::test {
namespace {

// gv_promoserve on a free loopback port, stopped with the test.
class PromoServe {
 public:
  // Starts the server with its standard output on a pipe and blocks until it prints its first
  // line. Any failure on the way leaves base_ empty, which the test's first assertion catches.
  PromoServe() {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Arrays rather than literals, because argv takes pointers to non-const char.
    char program[] = GV_PROMOSERVE;
    char portFlag[] = "--port";
    // Port 0 lets the system choose a free port, so the real one has to be read back from the
    // output.
    char port[] = "0";
    char* argv[] = {program, portFlag, port, nullptr};
    // posix_spawn returns an error number and may leave the pid unspecified, so -1 marks that
    // there is no child to stop.
    if (posix_spawn(&pid_, program, &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, fgets sees end of file if the child dies early;
    // otherwise it would wait forever.
    close(out[1]);
    // Its first line: "gv_promoserve: serving DIR at http://127.0.0.1:PORT".
    FILE* lines = fdopen(out[0], "r");
    char line[1024] = {};
    if (lines != nullptr && std::fgets(line, sizeof line, lines) != nullptr) {
      const std::string text = line;
      const size_t at = text.find(" at ");
      // Skips the four characters of " at " and stops before the newline: with " at " at 24 and
      // the newline at 49, the address is the 21 characters from 28.
      if (at != std::string::npos) base_ = text.substr(at + 4, text.find('\n') - at - 4);
    }
    // The read end stays open for the server's lifetime, as a later write to a pipe with no reader
    // would raise SIGPIPE in it.
    output_ = lines;
  }
  ~PromoServe() {
    // A pid of -1 must not reach kill, which would then signal every process it may.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ != nullptr) std::fclose(output_);
  }
  const std::string& base() const { return base_; }

 private:
  pid_t pid_ = -1;
  FILE* output_ = nullptr;
  std::string base_;
};

class PromotionSample : public PromotionFixture {};

TEST_F(PromotionSample, TheToolsServerFeedsAllThreePicturesAtTheirSizes) {
  PromoServe tool;
  // rfind with position 0 matches only at the start, so this is a prefix test.
  ASSERT_EQ(tool.base().rfind("http://127.0.0.1:", 0), 0u) << tool.base();
  // The address must be set before startFeed, so that the feed asks this server.
  PromotionServer::setBaseUrl(tool.base());
  PromotionServer::setTotalTimeout(10);
  startFeed();
  // The first log entry is read only when the check fails, so an empty log is not indexed.
  EXPECT_TRUE(feedLog().empty()) << feedLog()[0];
  EXPECT_TRUE(flag(stored::downloadExitImageComplete));
  EXPECT_TRUE(flag(stored::downloadAdImageComplete));
  EXPECT_TRUE(flag(stored::downloadThumbImageComplete));
  EXPECT_TRUE(Promotion::instance()->isFirstSwitchOn());
  EXPECT_EQ(Promotion::instance()->getExitIds()[0], "com.QuillWorks.BakeryParty");
  struct Picture {
    const char* file;
    int width, height;
  };
  for (const Picture& p : {Picture{"exitImage.png", 400, 400},
                           {"newImage.png", 240, 240},
                           {"adImage.png", 480, 640}}) {
    SDL_Surface* surface = IMG_Load(inWritable(p.file).c_str());
    ASSERT_NE(surface, nullptr) << p.file;
    EXPECT_EQ(surface->w, p.width) << p.file;
    EXPECT_EQ(surface->h, p.height) << p.file;
    SDL_FreeSurface(surface);
  }
}

}  // namespace
}  // namespace gv::test
