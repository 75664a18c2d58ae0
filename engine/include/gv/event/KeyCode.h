// Keys the game listens for. The device back key and the desktop's Escape and Backspace
// reach listeners under their own codes; the game treats all three as "back".
#pragma once

namespace gv {

enum class KeyCode { Unknown, Back, Escape, Backspace, Enter, Space };

inline bool isBackKey(KeyCode code) {
  return code == KeyCode::Back || code == KeyCode::Escape || code == KeyCode::Backspace;
}

}  // namespace gv
