// The pictures a screen will show next, asked for before it is built: each is sized now
// and, while a window's renderer decodes ahead, decoded on the workers in the background,
// so the frame that shows it only uploads it. The game makes one when it knows what comes
// (SceneFile::pictures names a scene file's) and drops it once that screen is built.
// While it lives the texture cache hands its pictures out again even after being emptied
// between screens, so the work done ahead is not thrown away.
#pragma once

#include <string>
#include <vector>

#include "gv/base/Ref.h"
#include "gv/base/RefPtr.h"
#include "gv/texture/Texture.h"

namespace gv {

class TexturePrefetch : public Ref {
 public:
  // Files as TextureCache::addImage takes them; one that cannot be used is logged there and
  // left out. Main thread only.
  static TexturePrefetch* create(const std::vector<std::string>& files);
  size_t size() const { return textures_.size(); }

 private:
  TexturePrefetch() = default;
  std::vector<RefPtr<Texture>> textures_;
};

}  // namespace gv
