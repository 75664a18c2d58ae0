#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>

#include "Pictures.h"
#include "SceneFixture.h"
#include "gv/render/DrawList.h"
#include "gv/render/Renderer.h"

namespace gv::test {
namespace {

class RendererTest : public SceneFixture {
 protected:
  SurfacePtr drawSoftware(int width, int height) {
    auto renderer = Renderer::createSoftware(width, height);
    EXPECT_NE(renderer, nullptr);
    if (!renderer) return nullptr;
    DrawList list;
    Stage::get().buildDrawList(list);
    renderer->drawFrame(list, Stage::get().getVisibleSize());
    return renderer->readPixels();
  }

  // The pixel under a design point, design y up, on a picture of any size.
  static Color4B atDesign(const SDL_Surface* picture, float x, float y) {
    const int px = std::clamp(int(x * picture->w / 640.0f), 0, picture->w - 1);
    const int py = std::clamp(int((960 - y) * picture->h / 960.0f), 0, picture->h - 1);
    return pixelAt(picture, px, py);
  }

  Sprite* add(Texture* texture, Vec2 position, Node* parent = nullptr) {
    Sprite* sprite = spriteOf(texture, position);
    (parent != nullptr ? parent : layer)->addChild(sprite);
    return sprite;
  }
};

TEST_F(RendererTest, KnownPixelsOfASmallScene) {
  // Turned: the top half of the quadrants (red | green), 2 x 1.5, a quarter turn clockwise,
  // so it stands 30 wide and 80 high with red on top.
  Sprite* turned = add(quadrantTexture(), {160, 760});
  turned->setTextureRect({0, 0, 40, 20});
  turned->setScale(2, 1.5f);
  turned->setRotation(90);

  // Opacity multiplies down the tree.
  Node* halfParent = Node::create();
  halfParent->setOpacity(128);
  layer->addChild(halfParent);
  add(solidTexture(kWhite, 40, 40), {400, 800}, halfParent);
  add(solidTexture(kWhite, 40, 40), {500, 800}, halfParent)->setOpacity(128);

  // A nested child sits on its scaled parent's top-right corner and is scaled with it.
  Sprite* parent = add(solidTexture(kBlue, 20, 20), {400, 300});
  parent->setScale(2);
  Sprite* child = add(solidTexture(kRed, 10, 10), {20, 20}, parent);
  child->setAnchorPoint({0, 0});

  // Global z beats drawing order; equal global z keeps drawing order (green over red).
  Sprite* first = add(solidTexture(kRed, 60, 60), {200, 300});
  first->setGlobalZOrder(5);
  Sprite* second = add(solidTexture(kGreen, 60, 60), {220, 300});
  second->setGlobalZOrder(5);
  add(solidTexture(kBlue, 60, 100), {210, 300});

  // Local z: higher on top whatever the arrival; equal local z, the later one on top.
  Node* local = Node::create();
  layer->addChild(local);
  local->addChild(spriteOf(solidTexture(kRed, 40, 40), {500, 150}), 2);
  local->addChild(spriteOf(solidTexture(kGreen, 40, 40), {520, 150}), 1);
  local->addChild(spriteOf(solidTexture(kBlue, 40, 40), {530, 150}), 2);

  // A hidden node hides its subtree.
  Sprite* hidden = add(solidTexture(kWhite, 40, 40), {600, 50});
  hidden->setVisible(false);

  SurfacePtr picture = drawSoftware(640, 960);
  ASSERT_NE(picture, nullptr);

  struct Case {
    const char* name;
    float x, y;
    Color4B expected;
  };
  const Color4B half{128, 128, 128, 255};
  const Color4B quarter{64, 64, 64, 255};
  const Case cases[] = {
      {"turned, upper part red", 160, 790, kRed},
      {"turned, lower part green", 160, 730, kGreen},
      {"turned, inside its 30-unit width", 172, 790, kRed},
      {"turned, beyond its width", 180, 790, kBlack},
      {"turned, above its top", 160, 805, kBlack},
      {"opacity from the parent", 400, 800, half},
      {"opacity of parent and child", 500, 800, quarter},
      {"scaled parent", 410, 310, kBlue},
      {"nested child on the corner", 430, 330, kRed},
      {"beyond the nested child", 445, 345, kBlack},
      {"global z over drawing order", 185, 300, kRed},
      {"equal global z: drawing order", 200, 300, kGreen},
      {"lower global z still drawn", 210, 340, kBlue},
      {"higher local z over a later sibling", 505, 150, kRed},
      {"equal local z: later on top", 515, 150, kBlue},
      {"higher local z over lower", 535, 150, kBlue},
      {"hidden node", 600, 50, kBlack},
      {"empty space", 50, 50, kBlack},
  };
  for (const Case& c : cases) {
    const Color4B got = atDesign(picture.get(), c.x, c.y);
    EXPECT_TRUE(near(got, c.expected, 2))
        << c.name << ": got " << describe(got) << ", want " << describe(c.expected);
  }
}

TEST_F(RendererTest, ExactFitStretchesBothAxesOverTheWholeOutput) {
  add(solidTexture({90, 90, 90, 255}, 64, 96), {320, 480})->setScale(10);
  add(solidTexture(kRed, 64, 96), {32, 48});      // bottom-left corner
  add(solidTexture(kGreen, 64, 96), {608, 912});  // top-right corner
  add(solidTexture(kWhite, 20, 20), {320, 480});  // the design centre

  struct Case {
    const char* name;
    int width, height;
  };
  const Case cases[] = {{"design size", 640, 960}, {"1080 x 1920", 1080, 1920}, {"4:3", 768, 1024}};
  const Color4B grey{90, 90, 90, 255};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SurfacePtr picture = drawSoftware(c.width, c.height);
    ASSERT_NE(picture, nullptr);
    const int w = c.width, h = c.height;
    const float sx = w / 640.0f, sy = h / 960.0f;
    // Corners in pixels: no bars anywhere, design y up becomes pixel y down.
    EXPECT_TRUE(near(pixelAt(picture.get(), 1, h - 2), kRed, 0)) << "bottom left";
    EXPECT_TRUE(near(pixelAt(picture.get(), w - 2, 1), kGreen, 0)) << "top right";
    EXPECT_TRUE(near(pixelAt(picture.get(), 1, 1), grey, 0)) << "top left";
    EXPECT_TRUE(near(pixelAt(picture.get(), w - 2, h - 2), grey, 0)) << "bottom right";
    // Each axis scales on its own: the corner marker ends at 64 x sx and 96 x sy pixels.
    EXPECT_TRUE(near(pixelAt(picture.get(), int(62 * sx), h - int(94 * sy)), kRed, 0));
    EXPECT_TRUE(near(pixelAt(picture.get(), int(66 * sx), h - int(94 * sy)), grey, 0));
    EXPECT_TRUE(near(pixelAt(picture.get(), int(62 * sx), h - int(98 * sy)), grey, 0));
    // The design point (320, 480) is the pixel centre of the output.
    EXPECT_TRUE(near(pixelAt(picture.get(), w / 2, h / 2), kWhite, 0));
    EXPECT_TRUE(near(pixelAt(picture.get(), w / 2 + int(12 * sx), h / 2), grey, 0));
    EXPECT_TRUE(near(pixelAt(picture.get(), w / 2, h / 2 + int(12 * sy)), grey, 0));
  }
}

TEST_F(RendererTest, SceneChangeFadesThroughBlack) {
  add(solidTexture(kRed, 64, 96), {320, 480})->setScale(10);
  Scene* next = Scene::create();
  Sprite* blue = spriteOf(solidTexture(kBlue, 64, 96), {320, 480});
  blue->setScale(10);
  next->addChild(blue);
  // 0.4 s at 30 frames a second: twelve ticks, the black middle after the sixth.
  Stage::get().replaceScene(next, 0.4);

  struct Case {
    const char* name;
    int ticks;
    Color4B expected;
  };
  const Case cases[] = {
      {"a quarter: the old scene half dark", 3, {127, 0, 0, 255}},
      {"the middle: black", 3, kBlack},
      {"three quarters: the new scene half dark", 3, {0, 0, 127, 255}},
      {"the end: the new scene", 3, kBlue},
  };
  for (const Case& c : cases) {
    host->step(c.ticks);
    SurfacePtr picture = drawSoftware(540, 960);
    ASSERT_NE(picture, nullptr);
    for (Vec2 probe : {Vec2{10, 10}, Vec2{320, 480}, Vec2{630, 950}}) {
      const Color4B got = atDesign(picture.get(), probe.x, probe.y);
      EXPECT_TRUE(near(got, c.expected, 2))
          << c.name << " at " << probe.x << ", " << probe.y << ": got " << describe(got);
    }
  }
  EXPECT_FALSE(Stage::get().isInTransition());
}

TEST_F(RendererTest, RunsOfOneTextureAndBlendAreOneCall) {
  Texture* shared = solidTexture(kWhite);
  Texture* other = solidTexture(kRed);
  auto renderer = Renderer::createSoftware(64, 96);
  ASSERT_NE(renderer, nullptr);
  const auto callsFor = [&] {
    DrawList list;
    Stage::get().buildDrawList(list);
    renderer->drawFrame(list, Stage::get().getVisibleSize());
    return renderer->lastGeometryCalls();
  };
  for (int i = 0; i < 5; ++i) add(shared, {float(10 * i), 10});
  EXPECT_EQ(callsFor(), 1u);
  add(other, {100, 10});
  add(shared, {110, 10});
  EXPECT_EQ(callsFor(), 3u);
  add(shared, {120, 10})->setBlendMode(BlendMode::Additive);
  EXPECT_EQ(callsFor(), 4u);
  // Sorting by global z brings the red one's run to the end, joining the white runs.
  layer->getChildren()[5]->setGlobalZOrder(1);
  EXPECT_EQ(callsFor(), 3u);
}

TEST_F(RendererTest, GpuCopiesGoWithTheirTextures) {
  auto renderer = Renderer::createSoftware(64, 96);
  ASSERT_NE(renderer, nullptr);
  const auto draw = [&] {
    DrawList list;
    Stage::get().buildDrawList(list);
    renderer->drawFrame(list, Stage::get().getVisibleSize());
  };
  Sprite* kept = add(solidTexture(kRed), {10, 10});
  Sprite* dropped = add(solidTexture(kGreen), {30, 10});
  draw();
  EXPECT_EQ(renderer->cachedTextureCount(), 2u);
  dropped->removeFromParent();
  host->step();  // the autorelease pool lets go of the last reference
  draw();
  EXPECT_EQ(renderer->cachedTextureCount(), 1u);
  EXPECT_NE(kept->getTexture(), nullptr);
}

TEST_F(RendererTest, LargeTurnedPicturesDrawWholeOnTheSoftwareRenderer) {
  // Big enough to overflow SDL 2.26's software triangle filler if drawn as two triangles.
  struct Case {
    const char* name;
    int side;
    Rect textureRect;  // empty: the whole picture
    float scale, rotation;
    int width, height;
  };
  const Case cases[] = {
      {"a large picture slightly turned", 1024, {}, 0.6f, 10, 1080, 1920},
      {"a corner of a huge picture", 2048, {1024, 1024, 512, 512}, 1.1f, 45, 1080, 1920},
      {"a spinning picture on a large output", 512, {}, 1.2f, 30, 2160, 3840},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    layer->removeAllChildren();
    Sprite* big = add(quadrantTexture(c.side), {320, 480});
    const Rect rect =
        c.textureRect.isEmpty() ? Rect(0, 0, float(c.side), float(c.side)) : c.textureRect;
    big->setTextureRect(rect);
    big->setScale(c.scale);
    big->setRotation(c.rotation);
    SurfacePtr picture = drawSoftware(c.width, c.height);
    ASSERT_NE(picture, nullptr);
    // Every pixel well inside shows its quadrant's colour (no seam between pieces, no shift
    // of the picture), every one well outside is black.
    const Size box = big->getContentSize();
    const float margin = 3 / c.scale;
    const float half = float(c.side) / 2;
    const auto expectedAt = [&](Vec2 p) -> std::optional<Color4B> {
      const float u = rect.minX() + p.x, v = rect.minY() + (box.height - p.y);
      if (std::abs(u - half) < margin || std::abs(v - half) < margin) return std::nullopt;
      return u < half ? (v < half ? kRed : kBlue) : (v < half ? kGreen : kWhite);
    };
    int wrong = 0;
    for (int y = 1; y < c.height; y += 7) {
      for (int x = 1; x < c.width; x += 7) {
        const Vec2 design{(x + 0.5f) * 640 / c.width, 960 - (y + 0.5f) * 960 / c.height};
        const Vec2 p = big->convertToNodeSpace(design);
        const bool inside =
            p.x > margin && p.y > margin && p.x < box.width - margin && p.y < box.height - margin;
        const bool outside =
            p.x < -margin || p.y < -margin || p.x > box.width + margin || p.y > box.height + margin;
        const Color4B got = pixelAt(picture.get(), x, y);
        const std::optional<Color4B> expected = inside ? expectedAt(p) : std::nullopt;
        if ((expected && !near(got, *expected, 0)) || (outside && !near(got, kBlack, 0))) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(RendererTest, AnEmptyListIsABlackFrame) {
  layer->removeAllChildren();
  SurfacePtr picture = drawSoftware(64, 96);
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(near(pixelAt(picture.get(), 32, 48), kBlack, 0));
}

}  // namespace
}  // namespace gv::test
