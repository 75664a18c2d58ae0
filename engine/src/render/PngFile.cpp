#include "PngFile.h"

#include <SDL.h>
#include <png.h>

#include <csetjmp>
#include <cstring>

namespace gv {

namespace {

struct PngError {
  char message[256] = {};
};

[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<PngError*>(png_get_error_ptr(png));
  std::snprintf(error->message, sizeof error->message, "%s", message);
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Plain C inside: nothing with a destructor may live across the setjmp.
bool encode(const SDL_Surface& rgba, std::FILE* file, PngError& error) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onPngError, onPngWarning);
  if (png == nullptr) {
    std::snprintf(error.message, sizeof error.message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(error.message, sizeof error.message, "out of memory");
    return false;
  }
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  // A screen has no transparency: the alpha byte is dropped, a quarter less to compress.
  png_set_IHDR(png, info, png_uint_32(rgba.w), png_uint_32(rgba.h), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Level 1 with one fixed filter: a third of the default's time, files a few times bigger.
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_write_info(png, info);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  const auto* row = static_cast<const png_byte*>(rgba.pixels);
  for (int y = 0; y < rgba.h; ++y, row += rgba.pitch) png_write_row(png, row);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool writePng(const SDL_Surface& rgba, std::FILE* file, std::string& error) {
  if (rgba.format == nullptr || rgba.format->format != SDL_PIXELFORMAT_RGBA32) {
    error = "the picture is not RGBA32";
    return false;
  }
  PngError failure;
  if (!encode(rgba, file, failure)) {
    error = failure.message;
    return false;
  }
  return true;
}

}  // namespace gv
