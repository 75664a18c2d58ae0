// Whether the engine may start threads besides the main one. The browser build runs on
// the page's one thread: work meant for a worker (decoding ahead, the banded PNG encode)
// runs on the main thread when it is needed instead, and nothing waits on a worker that
// will never run.
#pragma once

namespace gv {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kWorkerThreads = false;
#else
inline constexpr bool kWorkerThreads = true;
#endif

}  // namespace gv
