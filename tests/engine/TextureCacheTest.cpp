/*
 * Checks how picture files become textures: found by name, shared through the cache, sized from
 * the header, and decoded when their pixels are needed or ahead of time on a worker. The fixture
 * writes small PNGs under its resource root; the tests then show them through sprites on a layer,
 * step the host and draw. Results are read from serials, reference counts, the log lines in the
 * host's trace and Texture::decodeCount(). That counter runs on from case to case, so it is
 * compared with a value taken just before. Table cases share one stage and one cache, so they
 * empty the cache and detach their sprites to keep one case out of the next.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "OwnResourcesFixture.h"
#include "PictureBytes.h"
#include "gv/node/Sprite.h"
#include "gv/render/DrawList.h"
#include "gv/render/Renderer.h"
#include "gv/render/ScreenCapture.h"
#include "gv/service/FileUtils.h"
#include "gv/texture/TextureCache.h"
#include "gv/texture/TexturePrefetch.h"

namespace gv::test {
namespace {

namespace fs = std::filesystem;

constexpr Color4B kRed{255, 0, 0, 255};
// Half transparent, so comparing a pixel with it also shows whether alpha survived and whether the
// blue was multiplied by it, which would give 0, 0, 128, 128.
constexpr Color4B kBlue{0, 0, 255, 128};
// What pixelAt gives for a picture whose pixels could not be decoded.
constexpr Color4B kClear{0, 0, 0, 0};

// Writes a PNG of a single colour and returns false if the surface cannot be made or the file
// cannot be saved. The format is RGBA by byte order on any platform, and SDL_FillRect stores the
// colour without blending, so the alpha reaches the file as given.
bool writePng(const std::string& path, int width, int height, Color4B color) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return false;
  SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, color.r, color.g, color.b, color.a));
  const bool written = IMG_SavePNG(surface, path.c_str()) == 0;
  SDL_FreeSurface(surface);
  return written;
}

// A scene whose resource root is a folder of pictures written by the test.
class TextureCacheTest : public OwnResourcesFixture {
 protected:
  // The sides of red.png differ, 8 by 4, so a swapped width and height would show. The picture in
  // misc is not found by its bare name until a test adds that folder as a search path.
  void fillResources() override {
    fs::create_directories(root + "/misc");
    ASSERT_TRUE(writePng(root + "/red.png", 8, 4, kRed));
    ASSERT_TRUE(writePng(root + "/misc/blue.png", 2, 2, kBlue));
    std::ofstream(root + "/broken.png") << "not a picture";
  }
  // With a bound of zero, a picture is gone once the cache is emptied and its last holder lets go.
  // The tests that compare serials or expect a fresh decode depend on this.
  void SetUp() override {
    OwnResourcesFixture::SetUp();
    // Cases start afresh by emptying the cache: nothing is kept aside unless a test says so.
    cache().setKeptBytes(0);
  }
  TextureCache& cache() { return Stage::get().textures(); }

  // Draws the stage once through a software renderer, as a shot or a window frame would.
  static void drawTheStage() {
    // The renderer is new on each call and has no uploaded copies yet, so a visible picture must
    // supply its pixels again. ASSERT_NE only leaves this helper; the calling test goes on.
    std::unique_ptr<Renderer> renderer = Renderer::createSoftware(64, 96);
    ASSERT_NE(renderer, nullptr);
    DrawList list;
    Stage::get().buildDrawList(list);
    renderer->drawFrame(list, Stage::get().getVisibleSize());
  }

  // Returns a borrowed pointer: the layer holds the sprite from addChild on, and it may die once
  // it is removed. The middle of the visible area is chosen so that a draw really needs the
  // picture.
  Sprite* showInTheMiddle(const std::string& file) {
    Sprite* sprite = Sprite::create(file);
    const Size visible = Stage::get().getVisibleSize();
    sprite->setPosition(visible.width / 2, visible.height / 2);
    layer->addChild(sprite);
    return sprite;
  }

  // A bounded wait for a worker, never a measure of its speed.
  static bool decodedWithinTenSeconds(const Texture& texture) {
    // 10000 waits of a millisecond make at least ten seconds, and the loop ends as soon as the
    // decode does. A decode that failed counts as finished too, as the test with cut.png relies
    // on.
    for (int tries = 0; tries < 10000 && !texture.isDecoded(); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more, because the worker may finish during the last sleep.
    return texture.isDecoded();
  }

  // Reads in binary mode so that no byte of a PNG is translated as a line ending. A file that
  // cannot be opened gives an empty string.
  std::string bytesOf(const std::string& file) const {
    std::ifstream in(root + "/" + file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(TextureCacheTest, RemoveAllKeepsAShownTextureValid) {
  Sprite* sprite = Sprite::create("red.png");
  layer->addChild(sprite);
  host->step();  // the creator's reference is gone: the cache and the sprite hold it
  Texture* texture = sprite->getTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->getReferenceCount(), 2u);

  // Emptying gives up the cache's reference only, so the count falls from 2 to 1 and the sprite
  // keeps the same texture with its pixels.
  cache().removeAllTextures();  // a new scene empties the cache while the old one still draws
  EXPECT_EQ(cache().size(), 0u);
  EXPECT_EQ(texture->getReferenceCount(), 1u);
  EXPECT_EQ(sprite->getTexture(), texture);
  // The last pixel of the 8 by 4 picture, so a read of the whole area is covered.
  EXPECT_EQ(texture->pixelAt(7, 3), kRed);
  EXPECT_EQ(sprite->getContentSize(), Size(8, 4));

  // The cache's size is 0 at this point, yet it must still find the living texture by its file. A
  // second copy would otherwise be made of a picture already on screen.
  Texture* reloaded = cache().addImage("red.png");
  EXPECT_EQ(reloaded, texture) << "still shown: handed out again, not decoded afresh";

  // The serial is remembered rather than the pointer, since a new texture may be allocated at the
  // address of the freed one.
  const uint64_t serial = texture->getSerial();
  sprite->removeFromParent();
  // The addImage above put the texture back into the cache, so the cache has to be emptied a
  // second time before the picture can die.
  cache().removeAllTextures();
  host->step();  // nothing holds the old picture any more
  reloaded = cache().addImage("red.png");
  ASSERT_NE(reloaded, nullptr);
  EXPECT_NE(reloaded->getSerial(), serial) << "decoded afresh";
}

TEST_F(TextureCacheTest, PicturesDroppedAtAScreenChangeComeBackWhileTheirFileIsTheSame) {
  // keptBytes bounds what an emptied cache may keep aside, and meanwhile runs after the last user
  // has gone but before the picture is asked for again.
  struct Case {
    const char* name;
    uint64_t keptBytes;
    std::function<void()> meanwhile;
    bool sameTexture;
    Color4B shows;
  };
  // The last bound is 8 * 4 * 4 - 1 = 127 bytes, one less than the 128 that red.png takes at four
  // bytes a pixel. The rewritten file keeps the 8 by 4 size, so the size alone cannot reveal the
  // change.
  const Case cases[] = {
      {"used again soon", TextureCache::kDefaultKeptBytes, [] {}, true, kRed},
      {"its file rewritten meanwhile", TextureCache::kDefaultKeptBytes,
       [this] {
         // As the downloader and captures write: a new file renamed over the old one.
         ASSERT_TRUE(writePng(root + "/red.png.new", 8, 4, kBlue));
         fs::rename(root + "/red.png.new", root + "/red.png");
       },
       false, kBlue},
      {"beyond the bound", 8 * 4 * 4 - 1, [] {}, false, kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written again for each case, because the rewriting case leaves a blue picture under this
    // name.
    ASSERT_TRUE(writePng(root + "/red.png", 8, 4, kRed));
    cache().removeAllTextures();
    cache().setKeptBytes(c.keptBytes);
    Sprite* sprite = showInTheMiddle("red.png");
    const uint64_t serial = sprite->getTexture()->getSerial();
    EXPECT_EQ(sprite->getTexture()->pixelAt(0, 0), kRed);
    // Taken after the pixel read above, which has already caused the first decode. From here on
    // the counter shows only what the second use costs.
    const uint64_t decodesBefore = Texture::decodeCount();
    sprite->removeFromParent();
    cache().removeAllTextures();  // the next screen empties the cache
    host->step();                 // and the last one is gone
    c.meanwhile();
    Texture* again = cache().addImage("red.png");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getSerial() == serial, c.sameTexture);
    // This read makes a newly loaded texture decode, so it must come before the count is compared;
    // until then a fresh load would have added nothing.
    EXPECT_EQ(again->pixelAt(0, 0), c.shows);
    EXPECT_EQ(Texture::decodeCount(), decodesBefore + (c.sameTexture ? 0 : 1));
    EXPECT_LE(cache().keptBytes(), c.keptBytes);
  }
  // Lowering the bound takes effect at once: what was kept aside is dropped without waiting for
  // the cache to be emptied.
  cache().setKeptBytes(0);
  EXPECT_EQ(cache().keptBytes(), 0u);
}

TEST_F(TextureCacheTest, RemoveUnusedDropsOnlyWhatNobodyShows) {
  Sprite* shown = Sprite::create("red.png");
  layer->addChild(shown);
  ASSERT_NE(cache().addImage("misc/blue.png"), nullptr);
  // The step lets the creator's reference to the blue picture go. Without it the picture would
  // still count as used and removeUnusedTextures would leave it.
  host->step();
  ASSERT_EQ(cache().size(), 2u);
  cache().removeUnusedTextures();
  EXPECT_EQ(cache().size(), 1u);
  EXPECT_EQ(cache().getTextureForKey("red.png"), shown->getTexture());
  // getTextureForKey only looks up. It gives null for a dropped picture, where addImage would load
  // it again.
  EXPECT_EQ(cache().getTextureForKey("misc/blue.png"), nullptr);
}

TEST_F(TextureCacheTest, APictureUsedTwiceIsDecodedOnce) {
  Sprite* first = Sprite::create("red.png");
  Sprite* second = Sprite::create("red.png");
  EXPECT_EQ(first->getTexture(), second->getTexture());
  EXPECT_EQ(cache().size(), 1u);
}

TEST_F(TextureCacheTest, FilesAreFoundThroughSearchPathsOrByAbsolutePath) {
  struct Case {
    const char* name;
    std::string file;
    Size size;
  };
  // Makes the bare name blue.png resolve to misc/blue.png. The path is added after the resource
  // root, so red.png is still found there.
  Stage::get().files().addSearchPath("misc");
  const Case cases[] = {
      {"at the resource root", "red.png", {8, 4}},
      {"through an appended search path", "blue.png", {2, 2}},
      {"with its folder", "misc/blue.png", {2, 2}},
      {"an absolute path", root + "/misc/blue.png", {2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sprite* sprite = Sprite::create(c.file);
    ASSERT_NE(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getContentSize(), c.size);
    // The sprite reports the name it was asked for, not the path at which the file was found.
    EXPECT_EQ(sprite->getTextureFile(), c.file);
  }
  // Trying one folder and finding the file in a later one is not an error, so it leaves no log
  // line.
  EXPECT_EQ(host->trace().count("log"), 0u);
}

TEST_F(TextureCacheTest, ATextureRectIsMeasuredFromTheTopLeftInPixels) {
  // The rect starts at column 2, row 1 of the 8 by 4 picture and covers 4 by 2 pixels. The sprite
  // takes its size from the rect, not from the picture.
  Sprite* sprite = Sprite::create("red.png", {2, 1, 4, 2});
  EXPECT_EQ(sprite->getContentSize(), Size(4, 2));
  EXPECT_EQ(sprite->getTextureRect(), Rect(2, 1, 4, 2));
  sprite->setTexture("misc/blue.png");
  EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 2, 2)) << "a new file shows whole";
  EXPECT_EQ(sprite->getContentSize(), Size(2, 2));
}

TEST_F(TextureCacheTest, AMissingOrBrokenPictureGivesAnEmptySpriteAndOneLogLine) {
  struct Case {
    const char* name;
    const char* file;
    bool withRect;
  };
  // The last case asks for the same missing file as the first and still expects a line. A missing
  // file is thus not remembered as failed, unlike a broken one, which the next test uses five
  // times for a single line.
  const Case cases[] = {
      {"missing", "nowhere.png", false},
      {"not a picture", "broken.png", false},
      {"missing, with a texture rect", "nowhere.png", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->trace().clear();
    Sprite* sprite = c.withRect ? Sprite::create(c.file, {0, 0, 4, 4}) : Sprite::create(c.file);
    // Creation gives a sprite even when its picture fails, so callers can place it without a null
    // check.
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture(), nullptr);
    // The size is zero in the case with a rect too: the 4 by 4 asked for does not count without a
    // picture.
    EXPECT_EQ(sprite->getContentSize(), Size(0, 0));
    const auto lines = host->trace().find("log");
    // An assertion rather than an expectation, because the checks below read the first element.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].name, "texture");
    EXPECT_NE(lines[0].value.find(c.file), std::string::npos) << lines[0].value;
    layer->addChild(sprite);  // and it draws nothing, without a crash
  }
  host->step();
}

TEST_F(TextureCacheTest, APictureThatFailsIsLoggedOnceAndNotDecodedOnEveryUse) {
  for (int use = 0; use < 5; ++use) {
    Sprite* sprite = Sprite::create("broken.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture(), nullptr);
  }
  EXPECT_EQ(host->trace().count("log", "texture"), 1u);
  // Once the file is replaced and its entry dropped, it is tried again.
  ASSERT_TRUE(writePng(root + "/broken.png", 3, 3, kRed));
  // The failure is remembered in the cache's entry for this name, so the entry must go before
  // addImage reads the new file.
  Stage::get().textures().removeTextureForKey("broken.png");
  Texture* mended = Stage::get().textures().addImage("broken.png");
  ASSERT_NE(mended, nullptr);
  EXPECT_EQ(mended->getPixelsWide(), 3);
  // The trace has not been cleared since the test began: the one line comes from the five uses,
  // and the successful load adds none.
  EXPECT_EQ(host->trace().count("log", "texture"), 1u);
}

TEST_F(TextureCacheTest, PicturesLargerThanTheBoundAreRefusedWithOneLogLine) {
  struct Case {
    const char* name;
    int width, height;
    bool loads;
  };
  const Case cases[] = {
      {"wide at the bound", Texture::kMaxSide, 1, true},
      {"tall at the bound", 1, Texture::kMaxSide, true},
      {"one pixel too wide", Texture::kMaxSide + 1, 1, false},
      {"twice too tall", 2, 2 * Texture::kMaxSide, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->trace().clear();
    // The size is part of the name, so no case is answered from an entry that another case left in
    // the cache.
    const std::string file =
        std::string("big-") + std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
    ASSERT_TRUE(writePng(root + "/" + file, c.width, c.height, kRed));
    // The second use shows that a refused picture is remembered: it is refused again without a
    // second line.
    for (int use = 0; use < 2; ++use) {
      Texture* texture = Stage::get().textures().addImage(file);
      EXPECT_EQ(texture != nullptr, c.loads);
    }
    const auto lines = host->trace().find("log", "texture");
    ASSERT_EQ(lines.size(), c.loads ? 0u : 1u);
    if (!c.loads) {
      EXPECT_NE(lines[0].value.find(file), std::string::npos) << lines[0].value;
      // The number is written out here and not taken from Texture::kMaxSide, so this text must be
      // kept in step with the message.
      EXPECT_NE(lines[0].value.find("larger than 8192"), std::string::npos) << lines[0].value;
    }
  }
}

// Each case names one way of needing the pixels. The picture must have its size but no pixels
// before that, and a single decode must serve everything that follows.
TEST_F(TextureCacheTest, APictureIsSizedAtOnceAndDecodedOnceWhenItsPixelsAreFirstNeeded) {
  struct Case {
    const char* name;
    std::function<void(Texture&)> need;
  };
  const Case cases[] = {
      {"its surface is asked for",
       [](Texture& texture) { EXPECT_NE(texture.getSurface(), nullptr); }},
      {"a pixel is read", [](Texture& texture) { EXPECT_EQ(texture.pixelAt(7, 3), kRed); }},
      {"a renderer draws it", [](Texture&) { drawTheStage(); }},
      {"the screen is captured",
       [this](Texture&) {
         bool done = false;
         captureScreen("lazy.png", [&done](bool, const std::string&) { done = true; });
         // The capture reports through its callback in some later frame. Ten frames bound the
         // wait, so a callback that does not come fails the case instead of hanging it.
         for (int frame = 0; frame < 10 && !done; ++frame) host->step();
         EXPECT_TRUE(done);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cache().removeAllTextures();
    Sprite* sprite = showInTheMiddle("red.png");
    const uint64_t decodesBefore = Texture::decodeCount();
    host->step(30);  // a headless run shows the picture for a while without drawing it
    Texture* texture = sprite->getTexture();
    ASSERT_NE(texture, nullptr);
    // The size is known while isDecoded is still false, so layout can use it without paying for a
    // decode.
    EXPECT_EQ(texture->getContentSize(), Size(8, 4));
    EXPECT_EQ(sprite->getContentSize(), Size(8, 4));
    EXPECT_FALSE(texture->isDecoded());
    EXPECT_EQ(Texture::decodeCount(), decodesBefore);

    c.need(*texture);
    EXPECT_TRUE(texture->isDecoded());
    // Needed a second time, and then drawn by yet another new renderer, to show that the first
    // decode's pixels are reused.
    c.need(*texture);
    drawTheStage();
    EXPECT_EQ(texture->pixelAt(0, 0), kRed);
    EXPECT_EQ(Texture::decodeCount(), decodesBefore + 1) << "decoded once, whatever needs it";
    // The creator's reference went during the steps above, so this ends the sprite. Emptying the
    // cache for the next case then frees the texture, and red.png starts undecoded again.
    sprite->removeFromParent();
  }
  EXPECT_EQ(host->trace().count("log"), 0u);
}

// A PNG of `width` × `height` from unfiltered rows of `bytesPerRow`, with any chunks
// (PLTE, tRNS) before its data; `interlaced` rows are given in the order of the passes.
std::string pngOf(int width, int height, int depth, int type, const std::string& rows,
                  const std::string& before = "", bool interlaced = false) {
  using namespace picture_bytes;
  std::string out = signatureAndHeader(uint32_t(width), uint32_t(height), depth, type);
  // Counts 8 bytes of signature, 8 of chunk length and type, and 12 of header data, which gives
  // index 28, the last of the header's 13 data bytes.
  if (interlaced) out[8 + 8 + 12] = 1;  // the header's interlace byte
  if (interlaced) {
    // Changing a data byte makes the header's checksum wrong, so the chunk is written anew. The 17
    // bytes are the 4 of the type and the 13 of data; out is cut back to its signature, and
    // substr(4) passes on the data alone.
    const std::string header = out.substr(12, 17);
    out.resize(8);
    chunk(out, "IHDR", header.substr(4));
  }
  out += before;
  // compressBound gives the largest size the result can have. compress then stores the real one in
  // size, and the buffer is cut to it before it becomes the data chunk.
  uLongf size = compressBound(uLong(rows.size()));
  std::string data(size, '\0');
  compress(reinterpret_cast<Bytef*>(data.data()), &size,
           reinterpret_cast<const Bytef*>(rows.data()), uLong(rows.size()));
  data.resize(size);
  chunk(out, "IDAT", data);
  chunk(out, "IEND", "");
  return out;
}

TEST_F(TextureCacheTest, EveryKindOfPngDecodesToTheImageLibrarysPixels) {
  using picture_bytes::chunk;
  // Repeats one row height times, with a zero byte before each for the PNG filter type "none".
  const auto rowsOf = [](int height, const std::string& row) {
    std::string rows;
    for (int y = 0; y < height; ++y) rows += '\0' + row;
    return rows;
  };
  std::string palette, opacity;
  // The length is given because the bytes contain zeros, at the first of which a plain literal
  // would end. Twelve bytes make four palette entries of three.
  chunk(palette, "PLTE", std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff\x80\x80\x80", 12));
  // Three bytes for four palette entries: the PNG standard treats an entry without one as opaque,
  // so a short table is covered as well.
  chunk(opacity, "tRNS", std::string("\xff\x00\x80", 3));
  std::string oneClear;
  chunk(oneClear, "tRNS", std::string("\xff\xff\x00", 3));
  struct Case {
    const char* name;
    std::string png;
  };
  // The length of a row follows from width, channels and depth: three 8-bit RGBA pixels take 12
  // bytes, four two-bit greys take 1, and one 16-bit RGBA pixel takes 8. The interlaced picture
  // has passes of one, one and two RGB pixels, each with its filter byte: 4 + 4 + 7 = 15 bytes.
  const Case cases[] = {
      {"RGBA", pngOf(3, 2, 8, 6,
                     rowsOf(2, std::string("\x10\x20\x30\x40\xff\x00\x00\xff"
                                           "\x00\x00\x00\x00",
                                           12)))},
      {"RGB", pngOf(3, 2, 8, 2, rowsOf(2, "\x10\x20\x30\xff\x80\x01\x02\x03\x04"))},
      {"grey", pngOf(3, 2, 8, 0, rowsOf(2, "\x10\x80\xff"))},
      {"grey and alpha", pngOf(2, 2, 8, 4, rowsOf(2, std::string("\x10\x80\xff\x00", 4)))},
      {"two-bit grey", pngOf(4, 2, 2, 0, rowsOf(2, "\x1b"))},
      {"palette", pngOf(4, 2, 8, 3, rowsOf(2, std::string("\x00\x01\x02\x03", 4)), palette)},
      {"palette, alpha",
       pngOf(4, 2, 8, 3, rowsOf(2, std::string("\x00\x01\x02\x03", 4)), palette + opacity)},
      {"palette, one clear",
       pngOf(4, 2, 8, 3, rowsOf(2, std::string("\x00\x01\x02\x03", 4)), palette + oneClear)},
      {"four-bit palette", pngOf(4, 1, 4, 3, rowsOf(1, std::string("\x01\x23", 2)), palette)},
      {"16-bit RGBA", pngOf(1, 2, 16, 6, rowsOf(2, "\x12\x34\x56\x78\x9a\xbc\xde\xf0"))},
      // Passes 1 to 7 of a 2 x 2 picture: (0,0); none; none; none; (1,0); none; row 1.
      {"interlaced RGB",
       pngOf(2, 2, 8, 2, std::string("\0\x01\x02\x03\0\x04\x05\x06\0\x07\x08\x09\x0a\x0b\x0c", 15),
             "", true)},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A name of its own for each case, or the cache would hand out the picture of the case before.
    const std::string file = "kind" + std::to_string(index++) + ".png";
    std::ofstream(root + "/" + file, std::ios::binary) << c.png;
    SDL_Surface* loaded = IMG_Load((root + "/" + file).c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // SDL_image may return a palette or another pixel layout, so its result is brought to RGBA
    // bytes before the comparison.
    SDL_Surface* expected = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(expected, nullptr);
    Texture* texture = cache().addImage(file);
    ASSERT_NE(texture, nullptr);
    // Both sizes are asserted first, so the loops below read only pixels that both pictures have.
    ASSERT_EQ(texture->getPixelsWide(), expected->w);
    ASSERT_EQ(texture->getPixelsHigh(), expected->h);
    for (int y = 0; y < expected->h; ++y) {
      for (int x = 0; x < expected->w; ++x) {
        // Rows are pitch bytes apart, which may be more than the width needs. With a pitch of 12,
        // pixel (1, 1) starts at byte 12 + 4 = 16.
        const auto* p = static_cast<const Uint8*>(expected->pixels) +
                        ptrdiff_t(y) * expected->pitch + ptrdiff_t(x) * 4;
        EXPECT_EQ(texture->pixelAt(x, y), (Color4B{p[0], p[1], p[2], p[3]})) << x << ", " << y;
      }
    }
    SDL_FreeSurface(expected);
  }
  EXPECT_EQ(host->trace().count("log"), 0u);
}

TEST_F(TextureCacheTest, APictureThatCannotShowIsNeverDecoded) {
  const Size visible = Stage::get().getVisibleSize();
  // The sprite is 64 x 32 design units, anchored in its middle.
  struct Case {
    const char* name;
    std::function<void(Sprite&)> place;
    bool shows;
  };
  // The sprite reaches 32 units to either side of its position and 16 up and down. At x = -60 its
  // right edge is at -28, and at 40 above the frame its lower edge is still 24 above it; at x = 0
  // it spans -32 to 32, so half of it shows.
  const Case cases[] = {
      {"in the middle", [](Sprite&) {}, true},
      {"fully transparent", [](Sprite& s) { s.setOpacity(0); }, false},
      {"under a fully transparent parent",
       [](Sprite& s) {
         Node* parent = Node::create();
         parent->setOpacity(0);
         s.getParent()->addChild(parent);
         // The extra reference keeps the sprite alive between leaving the layer and joining the
         // new parent, which then holds it; release gives the extra one back.
         s.retain();
         s.removeFromParent();
         parent->addChild(&s);
         s.release();
       },
       false},
      {"scaled to nothing", [](Sprite& s) { s.setScale(0); }, false},
      {"flattened on one axis", [](Sprite& s) { s.setScaleY(0); }, false},
      {"left of the frame", [&](Sprite& s) { s.setPosition(-60, visible.height / 2); }, false},
      {"above the frame", [&](Sprite& s) { s.setPosition(visible.width / 2, visible.height + 40); },
       false},
      {"half out of the frame", [&](Sprite& s) { s.setPosition(0, visible.height / 2); }, true},
      {"nearly transparent", [](Sprite& s) { s.setOpacity(1); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cache().removeAllTextures();
    Sprite* sprite = showInTheMiddle("red.png");
    // Set before place runs, so that the cases which scale the sprite to nothing have the last
    // word.
    sprite->setScale(8);
    c.place(*sprite);
    RefPtr<Texture> texture(sprite->getTexture());
    const uint64_t decodesBefore = Texture::decodeCount();
    drawTheStage();
    bool captured = false;
    captureScreen("hidden.png", [&captured](bool ok, const std::string&) { captured = ok; });
    // captured takes the callback's success flag, so the wait ends early only on a capture that
    // worked.
    for (int frame = 0; frame < 10 && !captured; ++frame) host->step();
    EXPECT_TRUE(captured);
    EXPECT_EQ(texture->isDecoded(), c.shows);
    // The draw and the capture together cost one decode for a visible picture and none for a
    // hidden one.
    EXPECT_EQ(Texture::decodeCount(), decodesBefore + (c.shows ? 1 : 0));
    // Clears the whole layer, since in one case the sprite hangs under an extra parent that has to
    // go as well.
    layer->removeAllChildren();
  }
}

TEST_F(TextureCacheTest, ARendererThatFreesUploadedPicturesLeavesTheCopyToThoseThatReadIt) {
  // Draws the stage through `renderer` and says whether the middle of its picture is red.
  const auto drawsRed = [](Renderer& renderer) {
    DrawList list;
    Stage::get().buildDrawList(list);
    renderer.drawFrame(list, Stage::get().getVisibleSize());
    const SDL_Surface* target = renderer.targetSurface();
    Uint8 r = 0, g = 0, b = 0, a = 0;
    // The pitch counts bytes, so the row is found on bytes first and only then indexed by whole
    // pixels. On the 64 by 96 target this reads pixel (32, 48).
    const auto* row =
        static_cast<const Uint8*>(target->pixels) + ptrdiff_t(target->h / 2) * target->pitch;
    SDL_GetRGBA(reinterpret_cast<const Uint32*>(row)[target->w / 2], target->format, &r, &g, &b,
                &a);
    return r == 255 && g == 0 && b == 0;
  };
  // Makes a renderer that lets a texture's pixels go once it has uploaded them. A new one has no
  // copy yet and needs the pixels from the texture.
  const auto freeing = [] {
    std::unique_ptr<Renderer> renderer = Renderer::createSoftware(64, 96);
    renderer->setFreesUploadedPixels(true);
    return renderer;
  };
  struct Case {
    const char* name;
    std::function<void(Texture&)> before;  // what happens before the freeing renderer draws
    bool keptAfterUpload;
    int decodes;  // of the file, by the end of the case
  };
  // With no reader, the first draw decodes and frees, the window's second draw uses its own copy,
  // and the shots renderer makes the file decode again: 2. A reader that came first makes the
  // texture keep its pixels, so the same steps need 1.
  const Case cases[] = {
      {"nothing reads it", [](Texture&) {}, false, 2},
      {"a pixel was read first", [](Texture& t) { EXPECT_EQ(t.pixelAt(7, 3), kRed); }, true, 1},
      {"its surface was asked for first", [](Texture& t) { EXPECT_NE(t.getSurface(), nullptr); },
       true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cache().removeAllTextures();
    Sprite* sprite = showInTheMiddle("red.png");
    // Enlarged so that it covers the middle pixel that drawsRed looks at.
    sprite->setScale(8);
    Texture* texture = sprite->getTexture();
    ASSERT_NE(texture, nullptr);
    const uint64_t decodesBefore = Texture::decodeCount();
    c.before(*texture);
    std::unique_ptr<Renderer> window = freeing();
    EXPECT_TRUE(drawsRed(*window));
    // Checked before the shots renderer draws, because that draw brings freed pixels back.
    EXPECT_EQ(texture->holdsPixels(), c.keptAfterUpload);
    EXPECT_TRUE(drawsRed(*window)) << "its own copy draws on";
    // Another renderer needs the pixels again, then a reader does: both get them.
    std::unique_ptr<Renderer> shots = Renderer::createSoftware(64, 96);
    EXPECT_TRUE(drawsRed(*shots));
    // From this read on the texture has a reader, so the freeing renderer in the next line must
    // leave its pixels alone, also in the case where they were freed before.
    EXPECT_EQ(texture->pixelAt(7, 3), kRed);
    EXPECT_TRUE(drawsRed(*freeing()));
    EXPECT_TRUE(texture->holdsPixels()) << "a reader's copy is never freed";
    EXPECT_EQ(Texture::decodeCount(), decodesBefore + c.decodes);
    sprite->removeFromParent();
    host->step();  // the case's picture goes with its sprite
  }
  // A picture made from pixels in memory has no file to decode again.
  SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, 8, 4, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(pixels, nullptr, SDL_MapRGBA(pixels->format, 255, 0, 0, 255));
  Sprite* made = Sprite::create();
  made->setTexture(Texture::createFromSurface(pixels, "made"));
  made->setScale(8);
  made->setPosition(Stage::get().getVisibleSize().width / 2,
                    Stage::get().getVisibleSize().height / 2);
  layer->addChild(made);
  EXPECT_TRUE(drawsRed(*freeing()));
  EXPECT_TRUE(made->getTexture()->holdsPixels());
  // This renderer has no copy of its own, so it can draw red only because the pixels stayed in the
  // texture.
  EXPECT_TRUE(drawsRed(*Renderer::createSoftware(64, 96)));
  EXPECT_EQ(host->trace().count("log"), 0u);
}

TEST_F(TextureCacheTest, APngWhosePixelsDoNotDecodeIsLoggedOnceWhenFirstNeededAndDrawsNothing) {
  const std::string png = bytesOf("red.png");
  // The signature takes 8 bytes and the header chunk 4 + 4 + 13 + 4 = 25, so a file longer than 33
  // has something to cut off after its header.
  ASSERT_GT(png.size(), 33u);
  std::string badChecksum = png;
  // Index 29 is 8 + 4 + 4 + 13, the first byte of the checksum. The width and height before it
  // stay readable.
  badChecksum[29] = char(badChecksum[29] ^ 0x01);  // the header chunk's CRC
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"cut off after its header", png.substr(0, 33)},
      {"garbage after its header", png.substr(0, 33) + std::string(64, '\x5a')},
      {"a header whose checksum is wrong", badChecksum},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = "bad-" + std::to_string(index++) + ".png";
    std::ofstream(root + "/" + file, std::ios::binary) << c.bytes;
    host->trace().clear();
    const uint64_t decodesBefore = Texture::decodeCount();
    Sprite* sprite = showInTheMiddle(file);
    Texture* texture = sprite->getTexture();
    ASSERT_NE(texture, nullptr) << "its header is readable";
    EXPECT_EQ(sprite->getContentSize(), Size(8, 4));
    EXPECT_EQ(host->trace().count("log"), 0u) << "nothing is known to be wrong yet";

    // Two draws by two renderers, then a surface and a pixel are asked for. The first need makes
    // the one attempt, and the others must accept its failure without another decode or log line.
    drawTheStage();
    drawTheStage();
    EXPECT_EQ(texture->getSurface(), nullptr);
    EXPECT_EQ(texture->pixelAt(1, 1), kClear);
    // Here addImage gives the texture back, not null as for broken.png: its header could be read,
    // so it has a size and an entry.
    EXPECT_EQ(cache().addImage(file), texture) << "the cache keeps it; it is not retried";
    // The failed attempt counts as a decode.
    EXPECT_EQ(Texture::decodeCount(), decodesBefore + 1);
    const auto lines = host->trace().find("log");
    ASSERT_EQ(lines.size(), 1u) << "the texture says it once; the renderer adds nothing";
    EXPECT_EQ(lines[0].name, "texture");
    EXPECT_NE(lines[0].value.find(file), std::string::npos) << lines[0].value;
    sprite->removeFromParent();
  }
}

// Keeps decoding ahead switched on for as long as it lives, so a failed assertion that leaves the
// test early still switches it off. It cannot be copied, as a copy would end once more than was
// begun.
struct DecodingAhead {
  DecodingAhead() { Texture::beginDecodeAhead(); }
  ~DecodingAhead() { Texture::endDecodeAhead(); }
  DecodingAhead(const DecodingAhead&) = delete;
  DecodingAhead& operator=(const DecodingAhead&) = delete;
};

TEST_F(TextureCacheTest, WhileDecodingAheadPicturesDecodeInTheBackgroundAndMayDieMeanwhile) {
  // Enough pictures, large enough, that some are likely still waiting for a worker when the cache
  // lets them go.
  for (int i = 0; i < 24; ++i) {
    ASSERT_TRUE(writePng(root + "/many-" + std::to_string(i) + ".png", 256, 256, kBlue));
  }
  {
    DecodingAhead ahead;
    Sprite* sprite = showInTheMiddle("red.png");
    Texture* texture = sprite->getTexture();
    ASSERT_NE(texture, nullptr);
    // Pictures dropped while queued or being decoded must die safely.
    for (int i = 0; i < 24; ++i) cache().addImage("many-" + std::to_string(i) + ".png");
    // Only the sprite's picture has another holder. After the next step has dropped the creators'
    // references, the 24 others have none, whatever the workers are doing with them.
    cache().removeAllTextures();
    host->step();
    EXPECT_TRUE(decodedWithinTenSeconds(*texture)) << "nobody asked for its pixels";
    drawTheStage();
    EXPECT_EQ(texture->pixelAt(7, 3), kRed);
  }
  // First loaded after the scope above has closed, so nothing has queued it for a worker and the
  // steps must leave it undecoded.
  Texture* later = cache().addImage("misc/blue.png");
  ASSERT_NE(later, nullptr);
  host->step(5);
  EXPECT_FALSE(later->isDecoded()) << "decoding ahead ended with its last holder";
  EXPECT_EQ(host->trace().count("log"), 0u);
}

TEST_F(TextureCacheTest, APictureThatFailsInTheBackgroundIsLoggedWhenFirstNeeded) {
  // The 33 bytes hold the signature and the whole header, so the picture gets a size and an entry
  // but has no pixel data.
  std::ofstream(root + "/cut.png", std::ios::binary) << bytesOf("red.png").substr(0, 33);
  DecodingAhead ahead;
  Texture* texture = cache().addImage("cut.png");
  ASSERT_NE(texture, nullptr);
  // True although the decode fails: it says that the attempt is over, not that there are pixels.
  ASSERT_TRUE(decodedWithinTenSeconds(*texture));
  host->step();
  EXPECT_EQ(host->trace().count("log"), 0u) << "a worker never logs";
  // The first need on this thread writes the log line; the same question below must not add
  // another.
  EXPECT_EQ(texture->getSurface(), nullptr);
  drawTheStage();
  EXPECT_EQ(texture->getSurface(), nullptr);
  const auto lines = host->trace().find("log");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].name, "texture");
  EXPECT_NE(lines[0].value.find("cut.png"), std::string::npos) << lines[0].value;
}

TEST_F(TextureCacheTest, PrefetchedPicturesDecodeAheadAndOutliveTheCacheBeingEmptied) {
  for (const bool window : {false, true}) {
    SCOPED_TRACE(window ? "a window decodes ahead" : "headless");
    // Optional, so that one body runs both with and without decoding ahead. It ends with its round
    // of the loop.
    std::optional<DecodingAhead> ahead;
    if (window) ahead.emplace();
    cache().removeAllTextures();
    host->trace().clear();
    const uint64_t decodesBefore = Texture::decodeCount();
    // Of the four names the missing one is left out and red.png counts both times it is given,
    // which makes a size of 3.
    RefPtr<TexturePrefetch> next =
        TexturePrefetch::create({"red.png", "missing.png", "misc/blue.png", "red.png"});
    EXPECT_EQ(next->size(), 3u) << "the missing one is left out";
    EXPECT_EQ(host->trace().count("log"), 1u) << "and said once";
    Texture* red = cache().getTextureForKey("red.png");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->getContentSize(), Size(8, 4)) << "sized at once";
    if (window) {
      EXPECT_TRUE(decodedWithinTenSeconds(*red)) << "nobody asked for its pixels";
      EXPECT_TRUE(decodedWithinTenSeconds(*cache().getTextureForKey("misc/blue.png")));
    } else {
      host->step(5);
      EXPECT_FALSE(red->isDecoded()) << "a headless run decodes only what it needs";
    }
    // The next screen empties the cache as it is built, then asks for the same pictures.
    cache().removeAllTextures();
    cache().removeUnusedTextures();
    host->step();
    Sprite* sprite = showInTheMiddle("red.png");
    // The cache was emptied, but the prefetch still holds the texture, so addressing the file
    // again finds it instead of loading a new one.
    EXPECT_EQ(sprite->getTexture(), red) << "the work done ahead is used";
    drawTheStage();
    EXPECT_EQ(red->pixelAt(7, 3), kRed);
    // Ahead, both decoded once; headless, only the one drawn.
    EXPECT_EQ(Texture::decodeCount(), decodesBefore + (window ? 2 : 1));
    sprite->removeFromParent();
    // Once the prefetch is dropped, an emptied cache forgets its pictures as before.
    const uint64_t blueSerial = cache().addImage("misc/blue.png")->getSerial();
    // The prefetch has to go before the cache is emptied, or it would keep the blue picture alive
    // and the same serial would come back.
    next.reset();
    cache().removeAllTextures();
    host->step();
    EXPECT_NE(cache().addImage("misc/blue.png")->getSerial(), blueSerial);
    // A capture that rewrites a prefetched file drops the old picture for good.
    RefPtr<TexturePrefetch> again = TexturePrefetch::create({"red.png"});
    const uint64_t redSerial = cache().getTextureForKey("red.png")->getSerial();
    // Removing by key differs from emptying the cache: the old texture is not handed out again
    // although the prefetch still holds it, so a changed file is really read.
    cache().removeTextureForKey("red.png");
    EXPECT_NE(cache().addImage("red.png")->getSerial(), redSerial);
  }
}

}  // namespace
}  // namespace gv::test
