// Scene 8 of the story, the wedding party: the couple walk into the hall and the player
// carries five decorations from the tray to their places; two friends arrive, the couple
// cut the cake and eat it in four bites, the friends leave, and the music player starts the
// couple dancing. Then free play: the five party items slide sideways and the capture
// button saves photos. No end panel; the player leaves with next or home.
#pragma once

#include "gv/base/Geometry.h"
#include "gv/base/RefPtr.h"
#include "scenes/GameSceneFrame.h"

namespace gv {
class Node;
class ParticleSystem;
class Timeline;
}  // namespace gv

class GamePlaySceneParty : public Screen<GamePlaySceneParty, GameSceneFrame> {
 public:
  static constexpr int kSceneNumber = 8;
  static constexpr int kDecorations = 5;
  static constexpr int kBites = 4;
  // A place in the free play follows the finger only while its x lies inside this band.
  static constexpr float kSlideBandLeft = 0;
  static constexpr float kSlideBandRight = 1280;

  // The values are the design's: the free play is 2 and comes last (0, 1, 3, 4, 2).
  enum class Step { Decorating = 0, Cutting = 1, FreePlay = 2, Eating = 3, Music = 4 };
  // The panels "ani0".."ani5", in the order of their files in the scene's profile row.
  enum Panel { Curtains, Lights, Items, FirstPopup, SecondPopup, Arrows };
  // The rigs in the order of the scene's row of the scene table.
  enum Guest { Boy, Bride, Girl2, Girl3 };
  enum Place { Cake, MusicPlayer, Balloons, Garland, Flowers };

  // What each place is, where its sparkle sits below it, and whether the sparkle starts
  // when its decoration lands (the music player's starts with the music instead).
  struct PlaceRule {
    const char* what;
    const char* sparkle;
    bool sparklesWhenPlaced;
  };
  static const PlaceRule kPlaces[kDecorations];

  GamePlaySceneParty();
  ~GamePlaySceneParty() override;

  gv::Node* getDecoration(int i) const { return getTool(i); }
  gv::Node* getPlace(int i) const { return places[i]; }
  gv::Vec2 getPlaceHome(int i) const { return getToolHome(placeTool(i)); }
  bool isPlaceHeld(int i) const { return isPicked(placeTool(i)); }
  gv::ParticleSystem* getPlaceSparkle(int i) const { return sparkles[i]; }
  gv::Node* getMusicSpeaker() const { return speaker; }
  gv::Node* getKnife() const { return knife; }
  gv::Node* getPhotoCover() const { return photoCover; }

 protected:
  void findSceneNodes() override;
  gv::Vec2 offstagePosition(int k, gv::Vec2 home) const override;
  void playIntro() override;
  bool onTaskTouch(gv::Vec2 p) override;
  void onToolMoved(int tool, gv::Vec2 p) override;
  void onToolDropped(int tool) override;
  bool letGoInPlace(int tool) const override;
  bool followFinger(int tool, gv::Vec2& where) const override;
  void setScreenshotOverlaysVisible(bool visible) override;

 private:
  // The places are tools too, after the decorations: the free play slides them.
  static int placeTool(int i) { return kDecorations + i; }
  static bool isPlaceTool(int tool) { return tool >= kDecorations; }

  void readDecorationHomes(int first, int count);
  void shakeDecoration(int i);
  void pickUpDecoration();
  void placeDecoration();
  void friendsArrive();
  void cutTheCake();
  void takeABite();
  void friendsLeave();
  bool onMusicPlayer(gv::Vec2 p) const;
  void startTheMusic();
  void takePlace(gv::Vec2 p);

  gv::Node* places[kDecorations] = {};
  gv::ParticleSystem* sparkles[kDecorations] = {};
  gv::Node* speaker = nullptr;
  gv::Node* knife = nullptr;
  gv::Node* photoCover = nullptr;
};
