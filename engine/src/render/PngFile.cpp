#include "PngFile.h"

#include <SDL.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "base/WorkerThreads.h"

namespace gv {

namespace {

// The picture is cut into bands of rows that are filtered and deflated on their own threads
// and joined into one zlib stream: every band but the last ends on a byte boundary with a
// non-final block (a sync flush), and their checksums combine into the stream's. libpng
// writes the signature, the header and the chunks around the joined data.
constexpr int kMinBandRows = 64;
constexpr unsigned kMostBands = 8;
constexpr size_t kChunkBytes = size_t(1) << 20;

struct Band {
  int firstRow = 0;
  int endRow = 0;
  std::vector<unsigned char> deflated;
  uLong adler = 1;
  uLong rawBytes = 0;
  bool ok = false;
};

// Each row: filter "up" (the byte minus the one above it), RGB without the alpha byte,
// whose bytes a pixel holds at `red`, 1 and `blue`.
template <int red, int blue>
void filterRows(const SDL_Surface& picture, const Band& band, unsigned char* out) {
  const auto* pixels = static_cast<const unsigned char*>(picture.pixels);
  for (int y = band.firstRow; y < band.endRow; ++y) {
    const unsigned char* row = pixels + ptrdiff_t(y) * picture.pitch;
    const unsigned char* above = y > 0 ? row - picture.pitch : nullptr;
    *out++ = PNG_FILTER_VALUE_UP;
    for (int x = 0; x < picture.w; ++x) {
      const unsigned char* p = row + ptrdiff_t(4) * x;
      const unsigned char* q = above != nullptr ? above + ptrdiff_t(4) * x : nullptr;
      *out++ = static_cast<unsigned char>(p[red] - (q != nullptr ? q[red] : 0));
      *out++ = static_cast<unsigned char>(p[1] - (q != nullptr ? q[1] : 0));
      *out++ = static_cast<unsigned char>(p[blue] - (q != nullptr ? q[blue] : 0));
    }
  }
}

void deflateBand(const SDL_Surface& rgba, Band& band, bool last) {
  const int width = rgba.w;
  const size_t rowBytes = 1 + size_t(width) * 3;
  std::vector<unsigned char> raw(rowBytes * size_t(band.endRow - band.firstRow));
  if (rgba.format->format == SDL_PIXELFORMAT_ARGB8888) {
    filterRows<2, 0>(rgba, band, raw.data());  // blue, green, red, alpha in memory
  } else {
    filterRows<0, 2>(rgba, band, raw.data());
  }
  band.rawBytes = uLong(raw.size());
  band.adler = adler32(adler32(0, nullptr, 0), raw.data(), uInt(raw.size()));

  z_stream stream{};
  if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  band.deflated.resize(deflateBound(&stream, uLong(raw.size())) + 16);
  stream.next_in = raw.data();
  stream.avail_in = uInt(raw.size());
  stream.next_out = band.deflated.data();
  stream.avail_out = uInt(band.deflated.size());
  const int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
  band.ok = last ? result == Z_STREAM_END : result == Z_OK && stream.avail_in == 0;
  band.deflated.resize(band.deflated.size() - stream.avail_out);
  deflateEnd(&stream);
}

// The zlib stream of the whole picture: header, the bands' data, the combined checksum.
bool compress(const SDL_Surface& rgba, std::vector<unsigned char>& zlibData) {
  const unsigned cores =
      kWorkerThreads ? std::max(1u, std::min(kMostBands, std::thread::hardware_concurrency())) : 1;
  const int bandCount = std::max(1, std::min(int(cores), rgba.h / kMinBandRows));
  std::vector<Band> bands(static_cast<size_t>(bandCount));
  for (int i = 0; i < bandCount; ++i) {
    bands[size_t(i)].firstRow = rgba.h * i / bandCount;
    bands[size_t(i)].endRow = rgba.h * (i + 1) / bandCount;
  }
  std::vector<std::thread> workers;
  for (int i = 1; i < bandCount; ++i) {
    workers.emplace_back(
        [&rgba, &bands, i, bandCount] { deflateBand(rgba, bands[size_t(i)], i == bandCount - 1); });
  }
  deflateBand(rgba, bands[0], bandCount == 1);
  for (std::thread& worker : workers) worker.join();

  size_t total = 2 + 4;
  for (const Band& band : bands) {
    if (!band.ok) return false;
    total += band.deflated.size();
  }
  zlibData.clear();
  zlibData.reserve(total);
  zlibData.push_back(0x78);  // deflate with a 32 kB window
  zlibData.push_back(0x01);  // the fastest level; (0x78 * 256 + 0x01) is a multiple of 31
  uLong adler = bands[0].adler;
  for (size_t i = 0; i < bands.size(); ++i) {
    if (i > 0) adler = adler32_combine(adler, bands[i].adler, z_off_t(bands[i].rawBytes));
    zlibData.insert(zlibData.end(), bands[i].deflated.begin(), bands[i].deflated.end());
  }
  for (int shift = 24; shift >= 0; shift -= 8) zlibData.push_back((adler >> shift) & 0xff);
  return true;
}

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
bool encode(const SDL_Surface& rgba, const std::vector<unsigned char>& zlibData, std::FILE* file,
            PngError& error) {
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
  png_write_info(png, info);
  static const png_byte kData[5] = "IDAT";
  static const png_byte kEnd[5] = "IEND";
  for (size_t at = 0; at < zlibData.size(); at += kChunkBytes) {
    png_write_chunk(png, kData, zlibData.data() + at, std::min(kChunkBytes, zlibData.size() - at));
  }
  png_write_chunk(png, kEnd, nullptr, 0);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool writePng(const SDL_Surface& rgba, std::FILE* file, std::string& error) {
  if (rgba.format == nullptr || (rgba.format->format != SDL_PIXELFORMAT_RGBA32 &&
                                 rgba.format->format != SDL_PIXELFORMAT_ARGB8888)) {
    error = "the picture is neither RGBA32 nor ARGB8888";
    return false;
  }
  if (rgba.w <= 0 || rgba.h <= 0) {
    error = "the picture is empty";
    return false;
  }
  std::vector<unsigned char> zlibData;
  if (!compress(rgba, zlibData)) {
    error = "out of memory while compressing";
    return false;
  }
  PngError failure;
  if (!encode(rgba, zlibData, file, failure)) {
    error = failure.message;
    return false;
  }
  if (std::fflush(file) != 0) {
    error = "cannot write the file";
    return false;
  }
  return true;
}

bool encodePng(const SDL_Surface& rgba, std::string& bytes, std::string& error) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* memory = ::open_memstream(&buffer, &size);
  if (memory == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  bool ok = writePng(rgba, memory, error);
  if (!ok && error.empty()) error = "cannot encode the picture";
  if (std::fclose(memory) != 0 && ok) {
    error = std::strerror(errno);
    ok = false;
  }
  if (ok) bytes.assign(buffer, size);
  std::free(buffer);
  return ok;
}

}  // namespace gv
