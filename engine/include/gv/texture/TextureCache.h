// Decoded pictures by full path. Sprites ask here, so a picture used twice is decoded once.
#pragma once

#include <map>
#include <set>
#include <string>

#include "gv/base/RefPtr.h"
#include "gv/base/WeakRef.h"
#include "gv/texture/Texture.h"

namespace gv {

class TextureCache {
 public:
  // `file` is resolved through the search paths (or used as is when absolute). Null, with
  // one log line naming the file, when it is missing or cannot be decoded; a file that
  // failed to decode is not tried again until it is removed or the cache is emptied.
  Texture* addImage(const std::string& file);
  // As addImage, and found by addImage again after the cache was emptied, for as long as
  // something else holds it (a TexturePrefetch).
  Texture* prefetchImage(const std::string& file);
  Texture* getTextureForKey(const std::string& file) const;
  // Drops only the cache's hold: a texture a live sprite shows stays valid.
  void removeAllTextures();
  // Drops the textures nobody but the cache holds.
  void removeUnusedTextures();
  // Drops the entry for `file` (a capture replaced it on disk), or its failure.
  void removeTextureForKey(const std::string& file);
  size_t size() const { return textures_.size(); }

 private:
  std::map<std::string, RefPtr<Texture>> textures_;
  std::set<std::string> failed_;  // full paths that did not decode
  std::map<std::string, WeakRef<Texture>> prefetched_;
};

}  // namespace gv
