// The texts the game and the app's Java side call each other by, spelt as the Java side
// spells them: the envelope's members, the messages the game sends, the answers it
// registers and their groups. One list for the game and for the player's simulated Java
// side, so the two cannot drift apart.
#pragma once

namespace BridgeMessages {

// The envelope, both ways.
inline constexpr const char* kNameKey = "calling_method_name";
inline constexpr const char* kParamsKey = "calling_method_params";

// Sent by the game.
inline constexpr const char* kLoadAdMobBanner = "loadAdMobBanner";
inline constexpr const char* kRequestAdMobInterstitial = "requestAdMobInterstitial";
inline constexpr const char* kLoadAdMobInterstitial = "loadAdMobInterstitial";
inline constexpr const char* kHideAd = "hideAd";
inline constexpr const char* kShowAd = "showAd";
inline constexpr const char* kSavePhoto = "savePhoto";
// What "savePhoto" saves: the capture just written to the writable folder.
inline constexpr const char* kPhotoFile = "GalleryImageName.png";

// The one parameter of the ad requests, {"bundleid": "loadADMob"}; in an incoming message
// "bundleid" carries the banner's height instead.
inline constexpr const char* kBundleIdKey = "bundleid";
inline constexpr const char* kAdBundleId = "loadADMob";

// Sent by the Java side, to the answers the game registered, and the groups they are
// registered and removed in.
inline constexpr const char* kReturnFromBanner = "returnFromBanner";
inline constexpr const char* kReturnFromAD = "returnFromAD";
inline constexpr const char* kOnCloseReturn = "onCloseReturn";
inline constexpr const char* kBannerGroup = "bannerSel";
inline constexpr const char* kAdGroup = "AdSelectors";

}  // namespace BridgeMessages
