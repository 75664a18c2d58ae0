// Whether a file from outside (a download) is a picture the texture loader takes, found
// without holding its pixels: a PNG by its signature, at most Texture::kMaxSide a side by
// its header, and pixel data that decodes to its end, read one row at a time. Any format
// but PNG is refused. Plain file reading, on any thread, so every transport checks alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace gv {

class PictureCheck {
 public:
  struct Size {
    uint32_t width = 0;
    uint32_t height = 0;
  };

  // The size a PNG's header gives, read from its first 24 bytes; empty when the file
  // cannot be read or does not start as a PNG.
  static std::optional<Size> pngSize(const std::string& path);
  // Empty when the file is such a picture; otherwise why not, in a few words.
  static std::string problemWith(const std::string& path);
};

}  // namespace gv
