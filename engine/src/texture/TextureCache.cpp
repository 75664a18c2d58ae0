/*
 * Turns image names into shared textures, keyed by the full path the file service resolves. A
 * lookup tries the live map, then textures kept from an earlier clearing, then prefetched ones
 * still alive, and only then loads from disk. File stamps decide whether a kept texture still
 * matches its file. Clearing moves stamped textures into the kept set, whose strong references are
 * held to a byte bound.
 */
#include "gv/texture/TextureCache.h"

#include <sys/stat.h>

#include <utility>

#include "gv/service/FileUtils.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"

namespace gv {

Texture* TextureCache::addImage(const std::string& file) {
  const std::string path = Stage::get().files().fullPathForFilename(file);
  if (path.empty()) {
    log("texture", "image file not found: %s", file.c_str());
    return nullptr;
  }
  if (auto it = textures_.find(path); it != textures_.end()) return it->second;
  // A failed path stays refused until removeAllTextures or removeTextureForKey forgets it, so a
  // missing picture is not decoded again on each request.
  if (failed_.count(path) != 0) return nullptr;  // logged when it failed
  const std::optional<FileStamp> stamp = stampOf(path);
  if (auto it = kept_.find(path); it != kept_.end()) {
    Texture* again = it->second.alive.get();
    if (again != nullptr && stamp && *stamp == it->second.stamp) {
      // Must come before dropKept, since the kept entry may hold the last reference to this
      // texture.
      textures_.emplace(path, again);
      stamps_[path] = *stamp;
      dropKept(it);
      return again;
    }
    dropKept(it);  // gone, or its file has changed since
  }
  if (auto it = prefetched_.find(path); it != prefetched_.end()) {
    if (Texture* ahead = it->second.get()) {
      if (stamp) stamps_[path] = *stamp;
      return textures_.emplace(path, ahead).first->second;
    }
    prefetched_.erase(it);
  }
  Texture* texture = Texture::createFromFile(path);
  if (texture != nullptr) {
    textures_.emplace(path, texture);
    if (stamp) stamps_[path] = *stamp;
  } else {
    failed_.insert(path);
  }
  return texture;
}

Texture* TextureCache::prefetchImage(const std::string& file) {
  Texture* texture = addImage(file);
  if (texture != nullptr) prefetched_[texture->getKey()] = texture;
  return texture;
}

Texture* TextureCache::getTextureForKey(const std::string& file) const {
  const std::string path = Stage::get().files().fullPathForFilename(file);
  auto it = textures_.find(path.empty() ? file : path);
  return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeAllTextures() {
  // Numbers this clearing, so trimKept can tell which textures were dropped earlier.
  ++drops_;
  for (auto& [path, texture] : textures_) {
    const auto stamp = stamps_.find(path);
    if (stamp == stamps_.end()) continue;  // no file to tell whether it is still the same
    // emplace would leave an old entry in place, and its bytes would stay counted.
    if (auto old = kept_.find(path); old != kept_.end()) dropKept(old);
    keptBytes_ += bytesOf(*texture);
    kept_.emplace(path, Kept{texture, texture.get(), stamp->second, drops_});
  }
  trimKept();
  textures_.clear();
  stamps_.clear();
  failed_.clear();
  // Runs after the live map is emptied, so textures released just now count as expired too.
  std::erase_if(prefetched_, [](const auto& entry) { return entry.second.expired(); });
}

void TextureCache::setKeptBytes(uint64_t bytes) {
  keptBound_ = bytes;
  trimKept();
}

void TextureCache::trimKept() {
  // An entry without its strong reference stays while something else keeps the texture alive, so
  // addImage can still find it.
  std::erase_if(kept_, [](const auto& entry) {
    return !entry.second.texture && entry.second.alive.expired();
  });
  // The longest kept go first; of those dropped together, the largest.
  while (keptBytes_ > keptBound_) {
    auto oldest = kept_.end();
    // The complement reverses the size order: with equal drop numbers, 40000 bytes gives a smaller
    // key than 400 and goes first.
    const auto key = [](const Kept& k) { return std::pair(k.dropped, ~bytesOf(*k.texture)); };
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
      if (it->second.texture && (oldest == kept_.end() || key(it->second) < key(oldest->second))) {
        oldest = it;
      }
    }
    if (oldest == kept_.end()) break;
    // Subtract before clearing the pointer, because the size is read from the texture.
    keptBytes_ -= bytesOf(*oldest->second.texture);
    oldest->second.texture = nullptr;
  }
}

void TextureCache::dropKept(std::map<std::string, Kept>::iterator it) {
  if (it->second.texture) keptBytes_ -= bytesOf(*it->second.texture);
  kept_.erase(it);
}

uint64_t TextureCache::bytesOf(const Texture& texture) {
  // Counts four bytes per pixel, widened before multiplying: 2048 by 2048 gives 16777216.
  return uint64_t(texture.getPixelsWide()) * uint64_t(texture.getPixelsHigh()) * 4;
}

void TextureCache::removeUnusedTextures() {
  std::erase_if(textures_, [this](const auto& entry) {
    // A count of one means only this map holds the texture.
    if (entry.second->getReferenceCount() != 1) return false;
    stamps_.erase(entry.first);
    return true;
  });
}

void TextureCache::removeTextureForKey(const std::string& file) {
  const std::string path = Stage::get().files().fullPathForFilename(file);
  const std::string& key = path.empty() ? file : path;
  stamps_.erase(key);
  if (auto it = kept_.find(key); it != kept_.end()) dropKept(it);
  textures_.erase(path.empty() ? file : path);
  failed_.erase(path.empty() ? file : path);
  prefetched_.erase(path.empty() ? file : path);  // its picture on disk is another now
}

void TextureCache::setTextureForKey(const std::string& file, Texture* texture) {
  removeTextureForKey(file);
  const std::string path = Stage::get().files().fullPathForFilename(file);
  const std::optional<FileStamp> stamp = stampOf(path);
  // With no texture or no readable file, the call amounts to a removal.
  if (texture == nullptr || !stamp) return;
  textures_.emplace(path, texture);
  stamps_[path] = *stamp;
}

Texture* TextureCache::currentImage(const std::string& file) {
  const std::string path = Stage::get().files().fullPathForFilename(file);
  if (path.empty()) {
    log("texture", "image file not found: %s", file.c_str());
    return nullptr;
  }
  const auto stamp = stamps_.find(path);
  const auto cached = textures_.find(path);
  // A vanished file yields an empty stamp, which never equals a stored one.
  if (stamp != stamps_.end() && cached != textures_.end() && stampOf(path) == stamp->second) {
    return cached->second;
  }
  // The fresh texture is not cached, so addImage keeps returning the older one.
  return Texture::createFromFile(path);
}

std::optional<TextureCache::FileStamp> TextureCache::stampOf(const std::string& path) {
  struct stat status {};
  if (path.empty() || ::stat(path.c_str(), &status) != 0) return std::nullopt;
  // Joins seconds and nanoseconds: 2 s and 5 ns become 2000000005.
  return FileStamp{uint64_t(status.st_dev), uint64_t(status.st_ino), uint64_t(status.st_size),
                   int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

}  // namespace gv
