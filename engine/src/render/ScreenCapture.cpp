#include "gv/render/ScreenCapture.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <thread>

#include "PngFile.h"
#include "base/WorkerThreads.h"
#include "gv/host/Trace.h"
#include "gv/render/DrawList.h"
#include "gv/render/Renderer.h"
#include "gv/service/AtomicFile.h"
#include "gv/service/FileUtils.h"
#include "gv/service/Log.h"
#include "gv/stage/MainThreadQueue.h"
#include "gv/stage/Stage.h"
#include "gv/stage/View.h"
#include "gv/texture/Texture.h"
#include "gv/texture/TextureCache.h"
#include "service/WritableSync.h"

namespace gv {

namespace {

// Not owned. A Renderer clears this in its destructor if it is the one installed; with none
// installed, defaultRenderer() serves.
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
  std::thread writer;
  SurfacePtr photo;  // what was written, as the file reads back: for the cache

  ~CaptureJob() {
    // A stage torn down mid-capture still waits for the worker; the file leaves no stray.
    if (written.valid()) written.wait();
    if (writer.joinable()) writer.join();
  }
};
using JobPtr = std::shared_ptr<CaptureJob>;

// The explicit length 3 keeps the NUL in the set of refused characters; as a plain C string the
// set would end after the backslash.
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

// `picture` (RGBA32 or ARGB8888) as RGBA32 with every alpha 255: the pixels its PNG file,
// which is RGB, decodes to.
SurfacePtr opaqueRgba(const SDL_Surface& picture) {
  SurfacePtr rgba(
      SDL_CreateRGBSurfaceWithFormat(0, picture.w, picture.h, 32, SDL_PIXELFORMAT_RGBA32));
  if (!rgba) return nullptr;
  const bool argb = picture.format->format == SDL_PIXELFORMAT_ARGB8888;
  for (int y = 0; y < picture.h; ++y) {
    const auto* in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(picture.pixels) +
                                                     ptrdiff_t(y) * picture.pitch);
    auto* out = static_cast<Uint8*>(rgba->pixels) + ptrdiff_t(y) * rgba->pitch;
    for (int x = 0; x < picture.w; ++x, out += 4) {
      const Uint32 p = in[x];
      // ARGB8888 holds red in bits 16-23; RGBA32 is red, green, blue, alpha in memory.
      out[0] = Uint8(argb ? p >> 16 : p);
      out[1] = Uint8(p >> 8);
      out[2] = Uint8(argb ? p : p >> 16);
      out[3] = 255;
    }
  }
  return rgba;
}

// The picture encoded in memory, then written whole to the job's temporary file.
std::string encodeAndWrite(const SDL_Surface& picture, AtomicFile& file) {
  std::string bytes;
  std::string error;
  if (encodePng(picture, bytes, error) && !file.write(bytes)) error = file.error();
  return error;
}

void completeCapture(const JobPtr& job) {
  // A window's frames do not wait for the writer: the completion comes on the first frame
  // after it is done. A headless host waits for it between frames, so there it is always
  // the frame after the capture's.
  if (job->written.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) {
    Stage::get().runOnMainThread([job] { completeCapture(job); });
    return;
  }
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
  Stage::get().textures().setTextureForKey(
      job->fullPath, Texture::createFromSurface(job->photo.release(), job->fullPath));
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
  // The file, and beside it the pixels the file reads back as, for the texture cache.
  auto write = [picture = std::move(picture), target = job.get()] {
    const std::launch beside = kWorkerThreads ? std::launch::async : std::launch::deferred;
    std::future<SurfacePtr> photo = std::async(beside, [&picture] { return opaqueRgba(*picture); });
    std::string error = encodeAndWrite(*picture, target->file);
    target->photo = photo.get();
    if (error.empty() && !target->photo) error = "out of memory";
    return error;
  };
  if (!kWorkerThreads) {
    // Without workers the encode runs when the next frame asks for its result.
    job->written = std::async(std::launch::deferred, std::move(write));
  } else {
    // The frame goes on while a worker writes: work in flight until it is written, so a
    // headless host lets it finish before the next frame.
    auto work = std::make_unique<MainThreadQueue::Work>(stage.mainThreadQueue());
    std::promise<std::string> written;
    job->written = written.get_future();
    job->writer = std::thread(
        [write = std::move(write), work = std::move(work), written = std::move(written)]() mutable {
          written.set_value(write());
          work.reset();  // only now: whoever sees the work settled finds the result there
        });
  }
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
    // Refusals go through the same queue as real captures, so `done` is called from there in both
    // cases.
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
