/*
 * Loads a list of pictures through the texture cache, calls decodeAhead on each and gathers them
 * in one autoreleased object; files that do not load are skipped.
 */
#include "gv/texture/TexturePrefetch.h"

#include "gv/stage/Stage.h"
#include "gv/texture/TextureCache.h"

namespace gv {

TexturePrefetch* TexturePrefetch::create(const std::vector<std::string>& files) {
  auto* prefetch = new TexturePrefetch;
  prefetch->autorelease();
  TextureCache& cache = Stage::get().textures();
  for (const std::string& file : files) {
    if (Texture* texture = cache.prefetchImage(file)) {
      texture->decodeAhead();
      prefetch->textures_.emplace_back(texture);
    }
  }
  return prefetch;
}

}  // namespace gv
