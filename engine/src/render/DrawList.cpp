/*
 * Collects coloured, optionally textured quads as world-space triangles, with one command per quad
 * naming its texture, blend mode, depth and vertex range.
 */
#include "gv/render/DrawList.h"

#include "gv/texture/Texture.h"

namespace gv {

void DrawList::addQuad(const Texture* texture, const Rect& source, Size size,
                       const AffineTransform& nodeToWorld, Color4B color, float globalZ,
                       BlendMode blend) {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  if (texture != nullptr && texture->getPixelsWide() > 0 && texture->getPixelsHigh() > 0) {
    const float w = float(texture->getPixelsWide());
    const float h = float(texture->getPixelsHigh());
    // Pixels become fractions of the texture: a source from x 16 to 32 in a 64 pixel wide texture
    // gives 0.25 to 0.5.
    u0 = source.minX() / w;
    u1 = source.maxX() / w;
    v0 = source.minY() / h;
    v1 = source.maxY() / h;
  }
  // Node space is y-up; texture rows run top-down, so the quad's top edge takes v0.
  const DrawVertex bl{nodeToWorld.apply({0, 0}), color, {u0, v1}};
  const DrawVertex br{nodeToWorld.apply({size.width, 0}), color, {u1, v1}};
  const DrawVertex tl{nodeToWorld.apply({0, size.height}), color, {u0, v0}};
  const DrawVertex tr{nodeToWorld.apply({size.width, size.height}), color, {u1, v0}};
  // Taken before the insert, so it is the index of this quad's first vertex.
  const auto first = uint32_t(vertices_.size());
  // Two triangles that share the diagonal from br to tl.
  vertices_.insert(vertices_.end(), {bl, br, tl, tl, br, tr});
  commands_.push_back({texture, blend, globalZ, first, 6});
}

void DrawList::addColorRect(const Rect& rect, Color4B color, float globalZ) {
  AffineTransform t;
  t.tx = rect.minX();
  t.ty = rect.minY();
  addQuad(nullptr, {}, rect.size, t, color, globalZ);
}

}  // namespace gv
