#include "gv/render/ScreenCapture.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>

#include "PngFile.h"
#include "base/WorkerThreads.h"
#include "gv/host/Trace.h"
#include "gv/render/DrawList.h"
#include "gv/render/Renderer.h"
#include "gv/service/AtomicFile.h"
#include "gv/service/FileUtils.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"
#include "gv/stage/View.h"
#include "gv/texture/TextureCache.h"
#include "service/WritableSync.h"

namespace gv {

namespace {

Renderer* installedRenderer = nullptr;

// One capture on its way: drawn on the frame after the request, encoded and written to its
// temporary file on a worker while that frame goes on, renamed into place and reported on
// the frame after.
struct CaptureJob {
  std::string fileName;
  std::string fullPath;
  AtomicFile file;
  CaptureCompletion done;
  std::future<std::string> written;  // empty when the temporary file is complete

  ~CaptureJob() {
    // A stage torn down mid-capture still waits for the worker; the file leaves no stray.
    if (written.valid()) written.wait();
  }
};
using JobPtr = std::shared_ptr<CaptureJob>;

bool isPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

void report(CaptureJob& job, bool succeeded) {
  Stage::get().trace().record("capture", job.fileName, succeeded ? "ok" : "failed");
  if (job.done) job.done(succeeded, job.fullPath);
}

void fail(CaptureJob& job, const char* reason) {
  log("capture", "cannot capture the screen into %s: %s",
      job.fullPath.empty() ? job.fileName.c_str() : job.fullPath.c_str(), reason);
  report(job, false);
}

// Kept between captures so textures are uploaded once; remade when the frame size changes.
Renderer* defaultRenderer(int width, int height) {
  static std::unique_ptr<Renderer> software;
  if (!software || software->outputWidth() != width || software->outputHeight() != height) {
    software.reset();
    software = Renderer::createSoftware(width, height);
  }
  return software.get();
}

// The picture encoded in memory, then written whole to the job's temporary file.
std::string encodeAndWrite(const SDL_Surface& picture, AtomicFile& file) {
  char* bytes = nullptr;
  size_t size = 0;
  std::FILE* memory = ::open_memstream(&bytes, &size);
  if (memory == nullptr) return std::strerror(errno);
  std::string error;
  if (!writePng(picture, memory, error) && error.empty()) error = "cannot encode the picture";
  if (std::fclose(memory) != 0 && error.empty()) error = std::strerror(errno);
  if (error.empty() && !file.write(std::string_view(bytes, size))) error = file.error();
  std::free(bytes);
  return error;
}

void completeCapture(const JobPtr& job) {
  const std::string error = job->written.get();
  if (!error.empty()) {
    fail(*job, error.c_str());
    return;
  }
  if (!job->file.commit()) {
    fail(*job, job->file.error().c_str());
    return;
  }
  persistWritableFolder();
  Stage::get().textures().removeTextureForKey(job->fullPath);
  report(*job, true);
}

void startCapture(const JobPtr& job) {
  Stage& stage = Stage::get();
  const Size design = stage.getVisibleSize();
  const Size frame = stage.getView() != nullptr ? stage.getView()->getFrameSize() : design;
  const int width = int(std::lround(frame.width));
  const int height = int(std::lround(frame.height));
  DrawList list;
  stage.buildDrawList(list);
  Renderer* renderer =
      installedRenderer != nullptr ? installedRenderer : defaultRenderer(width, height);
  SurfacePtr picture =
      renderer != nullptr ? renderer->renderToSurface(list, design, width, height) : nullptr;
  if (!picture) {
    fail(*job, "the picture could not be drawn");
    return;
  }
  if (!job->file.open(job->fullPath)) {
    fail(*job, job->file.error().c_str());
    return;
  }
  // Without workers the encode runs when the next frame asks for its result.
  const std::launch where = kWorkerThreads ? std::launch::async : std::launch::deferred;
  job->written = std::async(where, [picture = std::move(picture), target = job.get()] {
    return encodeAndWrite(*picture, target->file);
  });
  stage.runOnMainThread([job] { completeCapture(job); });
}

}  // namespace

void captureScreen(const std::string& fileName, CaptureCompletion done) {
  Stage& stage = Stage::get();
  auto job = std::make_shared<CaptureJob>();
  job->fileName = fileName;
  job->done = std::move(done);
  const std::string& folder = stage.files().getWritablePath();
  if (!isPlainFileName(fileName)) {
    log("capture", "refused capture file name \"%s\": not a plain file name", fileName.c_str());
    stage.runOnMainThread([job] { report(*job, false); });
    return;
  }
  if (folder.empty()) {
    log("capture", "cannot capture the screen into %s: no writable folder", fileName.c_str());
    stage.runOnMainThread([job] { report(*job, false); });
    return;
  }
  job->fullPath = folder + fileName;
  stage.runOnMainThread([job] { startCapture(job); });
}

void setCaptureRenderer(Renderer* renderer) { installedRenderer = renderer; }

Renderer* getCaptureRenderer() { return installedRenderer; }

}  // namespace gv
