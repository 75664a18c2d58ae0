/*
 * Creates autoreleased waits of a given length in seconds.
 */
#include "gv/action/Wait.h"

#include "AutoreleasedAction.h"

namespace gv {

Wait* Wait::create(double seconds) { return autoreleased(new Wait(seconds)); }

}  // namespace gv
