/*
 * Finds textures by resolved full path, loading a picture from disk on first use and remembering
 * failures as well, so a bad file is not tried again until its failure is cleared. A second table
 * remembers prefetched textures without keeping them alive. addImage consults it before loading,
 * so a picture still held elsewhere is reused after textures_ has been emptied.
 */
#include "gv/texture/TextureCache.h"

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
  // A name that resolves to no file is looked up as given.
  auto it = textures_.find(path.empty() ? file : path);
  return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeAllTextures() {
  textures_.clear();
  failed_.clear();
  // Prefetched textures that are still alive stay listed, so the next addImage takes them back
  // instead of reading the file.
  std::erase_if(prefetched_, [](const auto& entry) { return entry.second.expired(); });
}

void TextureCache::removeUnusedTextures() {
  // A count of 1 means the reference in textures_ is the last one.
  std::erase_if(textures_,
                [](const auto& entry) { return entry.second->getReferenceCount() == 1; });
}

void TextureCache::removeTextureForKey(const std::string& file) {
  const std::string path = Stage::get().files().fullPathForFilename(file);
  textures_.erase(path.empty() ? file : path);
  failed_.erase(path.empty() ? file : path);
  prefetched_.erase(path.empty() ? file : path);  // its picture on disk is another now
}

}  // namespace gv
