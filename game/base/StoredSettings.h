// Every key the game keeps in the engine's key-value store, with its type and start value.
// The policy screen writes the first group at every start and the splash screen the second,
// so choices and progress last one run. The last group has no start value: `start` is what
// a reader before the first write gets.
#pragma once

namespace stored {

struct BoolSetting {
  const char* key;
  bool start;
};
struct IntSetting {
  const char* key;
  int start;
};
struct TextSetting {
  const char* key;
  const char* start;
};

// Written by the policy screen, in this order.
inline constexpr BoolSetting scaleY{"scaleY", false};           // the banner height is known
inline constexpr IntSetting adData{"adData", 0};                // banner height in device pixels
inline constexpr BoolSetting soundState{"soundState", true};    // background music on
inline constexpr BoolSetting effectState{"effectState", true};  // sound effects on
inline constexpr BoolSetting touchState{"touchState", true};    // the running screen takes input
inline constexpr BoolSetting bannerAllowed{"bannerAllowed", false};
inline constexpr IntSetting useCase{"useCase", 2};  // interstitial pacing from the promotion rules
inline constexpr IntSetting load{"load", 5};
inline constexpr IntSetting show{"show", 1};

// Written by the splash screen (the spellings are the keys' own).
inline constexpr TextSetting rulesMetaResponce{"rulesMetaResponce", "NULL"};
inline constexpr TextSetting rulesExitMetaResponce{"rulesExitMetaResponce", "NULL"};
inline constexpr TextSetting exitImagePath{"exitImagePath", "NULL"};
inline constexpr TextSetting adImagePath{"adImagePath", "NULL"};
inline constexpr TextSetting newImagePath{"newImagePath", "NULL"};
inline constexpr BoolSetting laodingImages{"laodingImages", true};
inline constexpr BoolSetting downloadAdImageComplete{"downloadAdImageComplete", false};
inline constexpr BoolSetting downloadExitImageComplete{"downloadExitImageComplete", false};
inline constexpr BoolSetting downloadThumbImageComplete{"downloadThumbImageComplete", false};

// Never written at start.
inline constexpr BoolSetting isOnMain{"isOnMain", false};
inline constexpr BoolSetting isOnLoading{"isOnLoading", false};

}  // namespace stored
