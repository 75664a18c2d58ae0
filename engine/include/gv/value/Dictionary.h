// Engine objects by text key, each retained while it is held. Setting a key again replaces
// its object; setting null removes the key, so no entry is ever empty. Keys are kept in
// sorted order. Created autoreleased.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "gv/base/Ref.h"
#include "gv/base/RefPtr.h"

namespace gv {

class Dictionary : public Ref {
 public:
  static Dictionary* create();

  void setObject(Ref* object, const std::string& key);
  void removeObjectForKey(const std::string& key) { objects_.erase(key); }
  // Null for a missing key.
  Ref* objectForKey(const std::string& key) const;
  size_t count() const { return objects_.size(); }
  std::vector<std::string> allKeys() const;
  const std::map<std::string, RefPtr<Ref>>& entries() const { return objects_; }

 private:
  Dictionary() = default;
  std::map<std::string, RefPtr<Ref>> objects_;
};

}  // namespace gv
