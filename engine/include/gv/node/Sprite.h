// A node that shows a picture, or a rectangle of one. Anchored at its centre by default.
// A missing picture gives an empty sprite (size 0, draws nothing) and one log line.
#pragma once

#include <string>

#include "gv/base/RefPtr.h"
#include "gv/node/Node.h"
#include "gv/render/DrawList.h"
#include "gv/texture/Texture.h"

namespace gv {

class Sprite : public Node {
 public:
  static Sprite* create();
  // `file` is found through the search paths, or used as is when absolute.
  static Sprite* create(const std::string& file);
  static Sprite* create(const std::string& file, const Rect& textureRect);
  bool setUp() override;

  // Shows the whole of `file`; the content size follows the picture.
  void setTexture(const std::string& file);
  void setTexture(Texture* texture);
  Texture* getTexture() const { return texture_.get(); }
  // In texture pixels, origin at the picture's top-left corner. Sets the content size.
  void setTextureRect(const Rect& rect);
  const Rect& getTextureRect() const { return textureRect_; }
  const std::string& getTextureFile() const { return file_; }
  void setBlendMode(BlendMode blend) { blend_ = blend; }
  BlendMode getBlendMode() const { return blend_; }

  void draw(DrawList& list, const AffineTransform& nodeToWorld) override;

 public:
  Sprite() = default;

 private:
  RefPtr<Texture> texture_;
  Rect textureRect_;
  std::string file_;
  BlendMode blend_ = BlendMode::Alpha;
};

}  // namespace gv
