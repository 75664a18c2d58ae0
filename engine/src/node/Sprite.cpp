/*
 * Draws a rectangle of a texture as one quad. Setting a file loads it through the texture cache,
 * and setting a texture resets the rectangle, which in turn sets the content size.
 */
#include "gv/node/Sprite.h"

#include "gv/stage/Stage.h"
#include "gv/texture/TextureCache.h"

namespace gv {

Sprite* Sprite::create() { return createAutoreleased<Sprite>(); }

Sprite* Sprite::create(const std::string& file) {
  Sprite* sprite = create();
  if (sprite != nullptr) sprite->setTexture(file);
  return sprite;
}

Sprite* Sprite::create(const std::string& file, const Rect& textureRect) {
  Sprite* sprite = create(file);
  // Must follow the loading of the file, because setTexture resets the rectangle to the whole
  // texture.
  if (sprite != nullptr && sprite->getTexture() != nullptr) sprite->setTextureRect(textureRect);
  return sprite;
}

bool Sprite::setUp() {
  setAnchorPoint({0.5f, 0.5f});
  return Node::setUp();
}

void Sprite::setTexture(const std::string& file) {
  file_ = file;
  setTexture(Stage::get().textures().addImage(file));
}

void Sprite::setTexture(Texture* texture) {
  texture_ = texture;
  // A null texture leaves an empty rectangle, so the content size becomes zero as well.
  setTextureRect(texture != nullptr ? Rect{{0, 0}, texture->getContentSize()} : Rect{});
}

void Sprite::setTextureRect(const Rect& rect) {
  textureRect_ = rect;
  setContentSize(rect.size);
}

void Sprite::draw(DrawList& list, const AffineTransform& nodeToWorld) {
  if (!texture_) return;
  const Color3B color = getDisplayedColor();
  list.addQuad(texture_.get(), textureRect_, getContentSize(), nodeToWorld,
               {color.r, color.g, color.b, getDisplayedOpacity()}, getGlobalZOrder(), blend_);
}

}  // namespace gv
