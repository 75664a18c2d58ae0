// Whether a text is well-formed UTF-8, as every text the store writes and every JSON text
// must be. Texts from outside (a server's answer) are checked before they are kept.
#pragma once

#include <string_view>

namespace gv {

bool isUtf8(std::string_view text);

}  // namespace gv
