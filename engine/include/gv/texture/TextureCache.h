// Decoded pictures by full path. Sprites ask here, so a picture used twice is decoded once.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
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
  // Makes `texture` the picture of `file` as the file is now (a capture that has just
  // written it hands over the pixels it wrote, so nobody reads them back from disk).
  void setTextureForKey(const std::string& file, Texture* texture);
  // The picture `file` holds now: the one handed over for it while the file is still the
  // one written then (the same file, size and time), else one read afresh from the file,
  // not cached. Null, with one log line, when it cannot be read.
  Texture* currentImage(const std::string& file);
  size_t size() const { return textures_.size(); }

 private:
  std::map<std::string, RefPtr<Texture>> textures_;
  std::set<std::string> failed_;  // full paths that did not decode
  std::map<std::string, WeakRef<Texture>> prefetched_;
  struct FileStamp {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
  };
  static std::optional<FileStamp> stampOf(const std::string& path);
  std::map<std::string, FileStamp> handedOver_;  // full paths set by setTextureForKey
};

}  // namespace gv
