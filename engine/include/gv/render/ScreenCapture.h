// Saving the screen as a picture: the game's photo buttons call captureScreen, and the
// completion tells them whether the file is there. The picture is the running scene as the
// next frame shows it, at the device's pixels (the view's frame size), written as PNG into
// the writable folder. Recorded in the trace as kind "capture" (the file name; "ok" or
// "failed").
//
// The completion runs on the main thread on a later frame, never inside the call: headless,
// on the frame after the one that drew the picture (the host lets the writer finish between
// the two, as it does network work); in a window, on the first frame after the writer is
// done, so no frame waits for it. A write
// that fails leaves any earlier file of that name as it was; a write that succeeds puts the
// picture it wrote in the texture cache under the file's full path (replacing the old one),
// so new sprites show the new picture without reading it back from disk.
#pragma once

#include <functional>
#include <string>

namespace gv {

class Renderer;

using CaptureCompletion = std::function<void(bool succeeded, const std::string& fullPath)>;

// `fileName` must be a plain file name ("photo.png"): names with a folder part, "." and
// ".." are refused (failure reported, with an empty path, through the completion).
void captureScreen(const std::string& fileName, CaptureCompletion done);

// Captures draw with `renderer` (not owned; a window player installs its own) instead of
// the default software renderer of the frame size. Null restores the default; a renderer
// being destroyed uninstalls itself.
void setCaptureRenderer(Renderer* renderer);
Renderer* getCaptureRenderer();

}  // namespace gv
