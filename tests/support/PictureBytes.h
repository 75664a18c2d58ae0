// Bytes of pictures a hostile server might serve in place of a promotion picture: a PNG
// header alone that claims any size, a whole PNG of any size built row by row (one-bit
// grey, so 20000 pixels a side costs a few megabytes of work, not gigabytes), a JPEG, an
// SVG and plain garbage.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PngBytes.h"

namespace gv::test {

namespace picture_bytes {

inline void bigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((value >> shift) & 0xff));
}

inline void chunk(std::string& out, const char* type, const std::string& data) {
  bigEndian(out, uint32_t(data.size()));
  const std::string typed = std::string(type, 4) + data;
  out += typed;
  bigEndian(out,
            uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

inline std::string signatureAndHeader(uint32_t width, uint32_t height, int bitDepth,
                                      int colourType) {
  std::string out = "\x89PNG\r\n\x1a\n";
  std::string header;
  bigEndian(header, width);
  bigEndian(header, height);
  header += {char(bitDepth), char(colourType), 0, 0, 0};
  chunk(out, "IHDR", header);
  return out;
}

}  // namespace picture_bytes

// The signature and the header chunk of a PNG claiming `width` × `height`, an empty data
// chunk and the end: 57 bytes that decode to nothing.
inline std::string pngHeaderOnly(uint32_t width, uint32_t height) {
  std::string out = picture_bytes::signatureAndHeader(width, height, 8, 6);
  picture_bytes::chunk(out, "IDAT", "");
  picture_bytes::chunk(out, "IEND", "");
  return out;
}

// A whole, valid PNG of `width` × `height` one-bit grey pixels, all black.
inline std::string wholePng(uint32_t width, uint32_t height) {
  std::string out = picture_bytes::signatureAndHeader(width, height, 1, 0);
  const std::vector<Bytef> row(1 + (size_t(width) + 7) / 8, 0);  // filter byte, then pixels
  z_stream stream{};
  deflateInit(&stream, 9);
  std::string data;
  std::vector<Bytef> buffer(1 << 16);
  auto drain = [&](int flush) {
    do {
      stream.next_out = buffer.data();
      stream.avail_out = uInt(buffer.size());
      deflate(&stream, flush);
      data.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - stream.avail_out);
    } while (stream.avail_out == 0);
  };
  for (uint32_t y = 0; y < height; ++y) {
    stream.next_in = const_cast<Bytef*>(row.data());
    stream.avail_in = uInt(row.size());
    drain(Z_NO_FLUSH);
  }
  drain(Z_FINISH);
  deflateEnd(&stream);
  picture_bytes::chunk(out, "IDAT", data);
  picture_bytes::chunk(out, "IEND", "");
  return out;
}

// The same bytes with one in the middle (inside a picture's data) changed.
inline std::string damaged(std::string bytes) {
  bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5a);
  return bytes;
}

// A real JPEG file of a given size.
inline std::string jpegBytes(int width, int height) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0x33, 0x66, 0x99, 0xff));
  return savedBytes(surface,
                    [](SDL_Surface* s, const char* path) { return IMG_SaveJPG(s, path, 90); });
}

// A small SVG whose drawing asks for a picture far larger than any screen.
inline std::string svgBytes() {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16000\" height=\"16000\">"
         "<rect width=\"16000\" height=\"16000\" fill=\"#f69\"/></svg>";
}

// The process's peak resident memory so far, in bytes (0 where the system does not say).
inline uint64_t peakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}

}  // namespace gv::test
