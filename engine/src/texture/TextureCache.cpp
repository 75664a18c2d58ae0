#include "gv/texture/TextureCache.h"

#include <sys/stat.h>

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
  if (failed_.count(path) != 0) return nullptr;  // logged when it failed
  if (auto it = prefetched_.find(path); it != prefetched_.end()) {
    if (Texture* ahead = it->second.get()) return textures_.emplace(path, ahead).first->second;
    prefetched_.erase(it);
  }
  Texture* texture = Texture::createFromFile(path);
  if (texture != nullptr) {
    textures_.emplace(path, texture);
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
  textures_.clear();
  handedOver_.clear();
  failed_.clear();
  std::erase_if(prefetched_, [](const auto& entry) { return entry.second.expired(); });
}

void TextureCache::removeUnusedTextures() {
  std::erase_if(textures_,
                [](const auto& entry) { return entry.second->getReferenceCount() == 1; });
}

void TextureCache::removeTextureForKey(const std::string& file) {
  const std::string path = Stage::get().files().fullPathForFilename(file);
  handedOver_.erase(path.empty() ? file : path);
  textures_.erase(path.empty() ? file : path);
  failed_.erase(path.empty() ? file : path);
  prefetched_.erase(path.empty() ? file : path);  // its picture on disk is another now
}

void TextureCache::setTextureForKey(const std::string& file, Texture* texture) {
  removeTextureForKey(file);
  const std::string path = Stage::get().files().fullPathForFilename(file);
  const std::optional<FileStamp> stamp = stampOf(path);
  if (texture == nullptr || !stamp) return;
  textures_.emplace(path, texture);
  handedOver_[path] = *stamp;
}

Texture* TextureCache::currentImage(const std::string& file) {
  const std::string path = Stage::get().files().fullPathForFilename(file);
  if (path.empty()) {
    log("texture", "image file not found: %s", file.c_str());
    return nullptr;
  }
  const auto stamp = handedOver_.find(path);
  const auto cached = textures_.find(path);
  if (stamp != handedOver_.end() && cached != textures_.end() && stampOf(path) == stamp->second) {
    return cached->second;
  }
  return Texture::createFromFile(path);
}

std::optional<TextureCache::FileStamp> TextureCache::stampOf(const std::string& path) {
  struct stat status {};
  if (path.empty() || ::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileStamp{uint64_t(status.st_dev), uint64_t(status.st_ino), uint64_t(status.st_size),
                   int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

}  // namespace gv
