#include "WritableSync.h"

namespace gv {

// Files in a desktop folder are on the disk once their writer has synced and renamed them.
void persistWritableFolder() {}

}  // namespace gv
