#include <emscripten.h>

#include "WritableSync.h"
#include "gv/service/Log.h"

// Called by the page's copy when IndexedDB refused it.
extern "C" EMSCRIPTEN_KEEPALIVE void gv_writable_sync_failed(const char* why) {
  gv::log("files", "cannot keep the writable folder in the browser's storage: %s", why);
}

namespace gv {

namespace {

// One copy at a time: a request made while one runs starts another when it ends, so the
// last write is always copied and copies never overlap. The page's own writes (the
// gallery) ask through the same Module.gvPersistWritable.
EM_JS(void, copyToIndexedDb, (), {
  if (!Module.gvPersistWritable) {
    const state = Module.gvSync = {running : false, again : false};
    const copy = function() {
      state.running = true;
      state.again = false;
      FS.syncfs(
          false, function(error) {
            state.running = false;
            if (error) {
              const text = String(error.message || error.code || error);
              const bytes = lengthBytesUTF8(text) + 1;
              const at = _malloc(bytes);
              stringToUTF8(text, at, bytes);
              _gv_writable_sync_failed(at);
              _free(at);
            }
            if (Module.onWritableSynced) Module.onWritableSynced(!error);
            if (state.again) copy();
          });
    };
    Module.gvPersistWritable = function() {
      if (state.running) {
        state.again = true;
      } else {
        copy();
      }
    };
  }
  Module.gvPersistWritable();
});

}  // namespace

void persistWritableFolder() { copyToIndexedDb(); }

}  // namespace gv
