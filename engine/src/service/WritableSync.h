// Makes what was just written to the writable folder last. On the desktop a written file
// already does (the writer syncs and renames it); in the browser the folder lives in
// memory over the page's IndexedDB, and this copies it there. Called after each store
// write and each capture; a copy that fails is logged.
#pragma once

namespace gv {

void persistWritableFolder();

}  // namespace gv
