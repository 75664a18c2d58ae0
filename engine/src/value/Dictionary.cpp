/*
 * Maps string keys to Ref objects. Setting null removes the key, so a null from objectForKey means
 * it is absent.
 */
#include "gv/value/Dictionary.h"

namespace gv {

Dictionary* Dictionary::create() {
  auto* dictionary = new Dictionary();
  dictionary->autorelease();
  return dictionary;
}

void Dictionary::setObject(Ref* object, const std::string& key) {
  if (object == nullptr) {
    objects_.erase(key);
    return;
  }
  objects_[key] = object;
}

Ref* Dictionary::objectForKey(const std::string& key) const {
  auto it = objects_.find(key);
  return it != objects_.end() ? it->second.get() : nullptr;
}

std::vector<std::string> Dictionary::allKeys() const {
  // Keys are copied, so a caller may change the dictionary while walking them.
  std::vector<std::string> keys;
  keys.reserve(objects_.size());
  for (const auto& [key, object] : objects_) keys.push_back(key);
  return keys;
}

}  // namespace gv
