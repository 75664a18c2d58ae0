// What one frame draws, in drawing order: textured or plain quads in world (design)
// coordinates. Nodes fill it while visiting; a renderer sorts it by global z and submits it.
#pragma once

#include <cstdint>
#include <vector>

#include "gv/base/Geometry.h"

namespace gv {

class Texture;

enum class BlendMode : uint8_t { Alpha, Additive };

struct DrawVertex {
  Vec2 position;  // world (design) coordinates, origin bottom left
  Color4B color;
  Vec2 texCoord;  // 0..1, origin top left of the texture
};

struct DrawCommand {
  const Texture* texture = nullptr;  // null: a plain colour quad
  BlendMode blend = BlendMode::Alpha;
  float globalZ = 0;
  uint32_t firstVertex = 0;  // six vertices a quad, two triangles
  uint32_t vertexCount = 0;
};

class DrawList {
 public:
  // `source` is in texture pixels from the top-left corner; the quad covers (0, 0)..`size`
  // in node space and is carried to the world by `nodeToWorld`.
  void addQuad(const Texture* texture, const Rect& source, Size size,
               const AffineTransform& nodeToWorld, Color4B color, float globalZ,
               BlendMode blend = BlendMode::Alpha);
  // A plain quad over `rect` in world coordinates.
  void addColorRect(const Rect& rect, Color4B color, float globalZ);

  const std::vector<DrawCommand>& commands() const { return commands_; }
  const std::vector<DrawVertex>& vertices() const { return vertices_; }
  void clear() {
    commands_.clear();
    vertices_.clear();
  }

 private:
  std::vector<DrawCommand> commands_;
  std::vector<DrawVertex> vertices_;
};

}  // namespace gv
