// The window's accelerated renderer and the software one behind captures and the headless
// host must show the same picture. SDL's offscreen video driver gives a real accelerated
// renderer (Mesa's software OpenGL) with no display.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "Pictures.h"
#include "SceneFixture.h"
#include "gv/render/DrawList.h"
#include "gv/render/Renderer.h"
#include "gv/render/ScreenCapture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define GV_IGNORE_LEAKS_BEGIN() __lsan_disable()
#define GV_IGNORE_LEAKS_END() __lsan_enable()
#else
#define GV_IGNORE_LEAKS_BEGIN()
#define GV_IGNORE_LEAKS_END()
#endif

namespace gv::test {
namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

// A gradient, so linear and nearest sampling of a stretched picture stay close.
Texture* gradientTexture() {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 96, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < 96; ++y) {
    for (int x = 0; x < 64; ++x) {
      fillRect(surface, x, y, 1, 1, {Uint8(x * 4), Uint8(y * 2), Uint8(128 + x), 255});
    }
  }
  return Texture::createFromSurface(surface, "gradient");
}

class RendererParityTest : public SceneFixture {
 protected:
  HostOptions options() override {
    HostOptions o;
    o.window = {kWidth, kHeight};
    return o;
  }

  void SetUp() override {
    SceneFixture::SetUp();
    // Mesa's GL keeps a little memory per context for good; the sanitizer is not to count it.
    GV_IGNORE_LEAKS_BEGIN();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
      GTEST_SKIP() << "no video driver: " << SDL_GetError();
    videoStarted = true;
    window = SDL_CreateWindow("parity", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    accelerated = Renderer::createForWindow(window);
    ASSERT_NE(accelerated, nullptr);
    software = Renderer::createSoftware(kWidth, kHeight);
    ASSERT_NE(software, nullptr);
  }

  void TearDown() override {
    accelerated.reset();
    software.reset();
    if (window != nullptr) SDL_DestroyWindow(window);
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    GV_IGNORE_LEAKS_END();
    SceneFixture::TearDown();
  }

  void buildBusyScene() {
    Sprite* background = spriteOf(gradientTexture(), {320, 480});
    background->setScale(10);
    layer->addChild(background);
    Texture* quadrants = quadrantTexture(64);
    for (int i = 0; i < 24; ++i) {
      const int row = i / 6;
      Sprite* sprite = spriteOf(quadrants, {float(40 + (i % 6) * 110), float(100 + row * 220)});
      sprite->setRotation(float(i * 17));
      sprite->setScale(0.8f + 0.1f * float(i % 5), 1.2f - 0.05f * float(i % 7));
      sprite->setOpacity(Uint8(120 + i * 5));
      layer->addChild(sprite);
    }
    Texture* spark = solidTexture({255, 180, 60, 255}, 8, 8);
    for (int i = 0; i < 40; ++i) {
      const float angle = float(i) * 2 * std::numbers::pi_v<float> / 40;
      Sprite* dot = spriteOf(spark, {320 + 200 * std::cos(angle), 480 + 200 * std::sin(angle)});
      dot->setBlendMode(BlendMode::Additive);
      dot->setOpacity(160);
      dot->setGlobalZOrder(2);
      layer->addChild(dot);
    }
  }

  bool videoStarted = false;
  SDL_Window* window = nullptr;
  std::unique_ptr<Renderer> accelerated;
  std::unique_ptr<Renderer> software;
};

struct Difference {
  double meanPerChannel = 0;
  double shareOverThreshold = 0;  // pixels with any channel off by more than the threshold
};

Difference compare(const SDL_Surface* a, const SDL_Surface* b, int threshold) {
  double sum = 0;
  size_t over = 0;
  for (int y = 0; y < a->h; ++y) {
    for (int x = 0; x < a->w; ++x) {
      const Color4B p = pixelAt(a, x, y);
      const Color4B q = pixelAt(b, x, y);
      const int dr = std::abs(p.r - q.r), dg = std::abs(p.g - q.g), db = std::abs(p.b - q.b);
      sum += dr + dg + db;
      if (std::max({dr, dg, db}) > threshold) ++over;
    }
  }
  const double pixels = double(a->w) * a->h;
  return {sum / (3 * pixels), double(over) / pixels};
}

TEST_F(RendererParityTest, AcceleratedAndSoftwareShowTheSamePicture) {
  EXPECT_FALSE(accelerated->isSoftware());
  EXPECT_TRUE(software->isSoftware());
  buildBusyScene();
  // A quarter into a fade, so the black overlay is part of the picture.
  Stage::get().replaceScene(Scene::create(), 0.4);
  host->step(3);
  DrawList list;
  Stage::get().buildDrawList(list);
  const Size design = Stage::get().getVisibleSize();
  accelerated->drawFrame(list, design);
  software->drawFrame(list, design);
  SurfacePtr fromWindow = accelerated->readPixels();
  SurfacePtr fromSoftware = software->readPixels();
  ASSERT_NE(fromWindow, nullptr);
  ASSERT_NE(fromSoftware, nullptr);
  ASSERT_EQ(fromWindow->w, kWidth);
  ASSERT_EQ(fromWindow->h, kHeight);
  const Difference difference = compare(fromWindow.get(), fromSoftware.get(), 48);
  EXPECT_LT(difference.meanPerChannel, 2.0);
  // Edges of turned sprites rasterise a pixel apart now and then; nothing more.
  EXPECT_LT(difference.shareOverThreshold, 0.01);
}

TEST_F(RendererParityTest, OffScreenPictureLeavesTheWindowFrameAlone) {
  layer->addChild(spriteOf(solidTexture(kRed, 64, 96), {320, 480}));
  DrawList list;
  Stage::get().buildDrawList(list);
  const Size design = Stage::get().getVisibleSize();
  accelerated->drawFrame(list, design);
  // A capture at another size, through the window's renderer, between draw and present.
  SurfacePtr small = accelerated->renderToSurface(list, design, 320, 480);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->w, 320);
  EXPECT_EQ(small->h, 480);
  EXPECT_TRUE(near(pixelAt(small.get(), 160, 240), kRed, 0));
  EXPECT_TRUE(near(pixelAt(small.get(), 10, 10), kBlack, 0));
  SurfacePtr frame = accelerated->readPixels();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->w, kWidth);
  EXPECT_TRUE(near(pixelAt(frame.get(), kWidth / 2, kHeight / 2), kRed, 0));
}

TEST_F(RendererParityTest, CapturesUseAnInstalledRendererUntilItIsGone) {
  layer->addChild(spriteOf(solidTexture(kGreen, 64, 96), {320, 480}));
  setCaptureRenderer(accelerated.get());
  bool succeeded = false;
  captureScreen("window.png", [&](bool ok, const std::string&) { succeeded = ok; });
  host->step(2);
  EXPECT_TRUE(succeeded);
  EXPECT_EQ(accelerated->cachedTextureCount(), 1u) << "the capture drew through the window";
  accelerated.reset();
  EXPECT_EQ(getCaptureRenderer(), nullptr);
}

}  // namespace
}  // namespace gv::test
