/*
 * Tells whether a file is a PNG that can be read to its end, without keeping its pixels. The size
 * comes from the first 24 bytes alone, so a picture that is empty or too large is refused before
 * any decoding. What passes is opened again and run through libpng whole. A libpng error jumps
 * back out of the decode, leaving its reason in a ReadState that the caller owns; an empty answer
 * means no problem was found.
 */
#include "gv/texture/PictureCheck.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gv/texture/Texture.h"

namespace gv {

namespace {

constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

struct ReadState {
  char message[256] = {};
  png_bytep row = nullptr;  // outside the setjmp frame, so a failure can still free it
};

[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
  auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
  // Copied before the jump, cut to 255 characters: the text may lie in a stack frame the jump
  // abandons.
  std::snprintf(state->message, sizeof state->message, "%s", message);
  png_longjmp(png, 1);
}

// A picture that only draws warnings still passes, and nothing is printed.
void onPngWarning(png_structp, png_const_charp) {}

// Every row of every pass through one row's buffer, then the chunks after the pixels.
// Plain C inside: nothing with a destructor may live across the setjmp.
bool decodesToTheEnd(std::FILE* file, ReadState& state) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, onPngError, onPngWarning);
  if (png == nullptr) {
    std::snprintf(state.message, sizeof state.message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    std::snprintf(state.message, sizeof state.message, "out of memory");
    return false;
  }
  // Zero on the first pass; an error in any libpng call below lands here again with 1. The row is
  // then null or allocated, and free takes both.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(state.row);
    state.row = nullptr;
    return false;
  }
  png_init_io(png, file);
  png_set_user_limits(png, Texture::kMaxSide, Texture::kMaxSide);
  png_read_info(png, info);
  // Seven passes for an interlaced picture, otherwise one. Asked before the info update, so the
  // row size below fits full-width rows.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  state.row = static_cast<png_bytep>(std::malloc(png_get_rowbytes(png, info)));
  if (state.row == nullptr) png_error(png, "out of memory");
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, state.row, nullptr);
  }
  // Reads on to the end chunk, so a file cut off after its last row fails too.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::free(state.row);
  state.row = nullptr;
  return true;
}

}  // namespace

std::optional<PictureCheck::Size> PictureCheck::pngSize(const std::string& path) {
  // Signature 8, chunk length 4, chunk type 4, width 4, height 4.
  unsigned char head[24];
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  const size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  if (got != sizeof head || std::memcmp(head, kSignature, sizeof kSignature) != 0 ||
      std::memcmp(head + 12, "IHDR", 4) != 0) {
    return std::nullopt;
  }
  // Big-endian: bytes 00 00 02 80 give 640.
  auto big = [&](int at) {
    return uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 | uint32_t(head[at + 2]) << 8 |
           uint32_t(head[at + 3]);
  };
  return Size{big(16), big(20)};
}

std::string PictureCheck::problemWith(const std::string& path) {
  const std::optional<Size> size = pngSize(path);
  if (!size) return "not a PNG";
  if (size->width == 0 || size->height == 0) return "a PNG without pixels";
  if (size->width > uint32_t(Texture::kMaxSide) || size->height > uint32_t(Texture::kMaxSide)) {
    return "a PNG of " + std::to_string(size->width) + "x" + std::to_string(size->height) +
           ", larger than " + std::to_string(Texture::kMaxSide) + " pixels a side";
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return "cannot read the file";
  ReadState state;
  const bool whole = decodesToTheEnd(file, state);
  std::fclose(file);
  if (!whole) return std::string("a PNG that does not decode: ") + state.message;
  return "";
}

}  // namespace gv
