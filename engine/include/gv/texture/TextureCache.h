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
  // Drops only the cache's hold: a texture a live sprite shows stays valid, and addImage
  // hands it out again while it lives (a new screen is built while the old one still
  // shows). Beyond that the pictures it drops are kept aside for a while (keptBytes of
  // pixels at most, the last dropped first), and handed out again too. Either way a picture
  // comes back, decoded and uploaded once, only while its file is still the one it was read
  // from (the same file, size and time).
  void removeAllTextures();
  static constexpr uint64_t kDefaultKeptBytes = uint64_t(16) << 20;
  // 0 keeps nothing aside beyond the pictures that still live.
  void setKeptBytes(uint64_t bytes);
  // Drops the textures nobody but the cache holds.
  void removeUnusedTextures();
  // Drops the entry for `file` (a capture replaced it on disk), or its failure.
  void removeTextureForKey(const std::string& file);
  // Makes `texture` the picture of `file` as the file is now (a capture that has just
  // written it hands over the pixels it wrote, so nobody reads them back from disk).
  void setTextureForKey(const std::string& file, Texture* texture);
  // The picture `file` holds now: the cache's while the file is still the one it was read
  // from or handed over for, else one read afresh from the file, not cached. Null, with one
  // log line, when it cannot be read.
  Texture* currentImage(const std::string& file);
  size_t size() const { return textures_.size(); }
  // The bytes of the pixels of the pictures kept aside.
  uint64_t keptBytes() const { return keptBytes_; }

 private:
  std::map<std::string, RefPtr<Texture>> textures_;
  std::set<std::string> failed_;  // full paths that did not decode
  std::map<std::string, WeakRef<Texture>> prefetched_;
  struct FileStamp {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
  };
  struct Kept {
    RefPtr<Texture> texture;  // null once the bound let it go: then only while it lives
    WeakRef<Texture> alive;
    FileStamp stamp;
    uint64_t dropped = 0;  // the removeAllTextures that dropped it, counted
  };
  void trimKept();
  uint64_t keptBound_ = kDefaultKeptBytes;
  static std::optional<FileStamp> stampOf(const std::string& path);
  static uint64_t bytesOf(const Texture& texture);
  void dropKept(std::map<std::string, Kept>::iterator it);
  std::map<std::string, FileStamp> stamps_;  // of the files textures_ were read from
  std::map<std::string, Kept> kept_;
  uint64_t keptBytes_ = 0;
  uint64_t drops_ = 0;
};

}  // namespace gv
