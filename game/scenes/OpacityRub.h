// Rubbing by opacity, for every rub of the story (the cleaning's webs, stain and dust; the
// spa's mask and towel; the manicure's soap and polish): each move of the held tool over a
// layer's target steps that layer's opacity by one, toward clean (down) or covered (up),
// clamped to 0..255 and never past the layer's stop; the rub says when every layer has
// passed its threshold. Progress is counted in move events, not in distance.
#pragma once

#include <vector>

#include "gv/base/Geometry.h"

namespace gv {
class Node;
}

class OpacityRub {
 public:
  enum class Way {
    Off = -1,  // dirt rubbed away: the opacity falls; passed at or below the threshold
    On = 1,    // a layer rubbed on: the opacity rises; passed at or above the threshold
  };

  struct Layer {
    gv::Node* node = nullptr;    // whose opacity is the progress (null: never steps)
    gv::Node* target = nullptr;  // the tool's box must meet this node's box ...
    gv::Rect area;               // ... or, with no target node, this fixed rectangle
    int stop = -1;               // steps only while beyond it ("above 8"); -1: the clamp only
  };

  struct Move {
    bool over = false;    // the tool met at least one layer's target on this move
    bool passed = false;  // every layer has passed its threshold
  };

  OpacityRub(Way way, int threshold) : way_(way), threshold_(threshold) {}

  // A layer stepped while the tool meets `target`'s box, or the fixed `area`.
  void add(gv::Node* layer, gv::Node* target, int stop = -1) {
    layers_.push_back({layer, target, {}, stop});
  }
  void add(gv::Node* layer, const gv::Rect& area, int stop = -1) {
    layers_.push_back({layer, nullptr, area, stop});
  }
  // One move event of the tool, whose box is `toolBox` (in the targets' space).
  Move move(const gv::Rect& toolBox);
  bool passed() const;
  // Every layer's opacity is below `opacity` (the cleaning's release tests, 10 and 11).
  bool allBelow(int opacity) const;
  int opacity(size_t layer) const;
  // The rub is done: every layer to its end (0 rubbed off, 255 rubbed on).
  void finish();
  size_t size() const { return layers_.size(); }

 private:
  bool layerPassed(const Layer& layer) const;

  Way way_;
  int threshold_;
  std::vector<Layer> layers_;
};
