/*
 * Holds the table that ties a node block's property keys to the code that checks and stores them.
 * findNodeKey hands out a row; its user asks takes whether the node's kind has the key, calls read
 * to fill the blueprint, then ors the row's field bit into the blueprint. A field of 0 marks keys
 * whose presence is not recorded.
 */
#include "NodeKeys.h"

#include <cmath>
#include <cstdint>

#include "JsonValues.h"

namespace gv {

namespace {

bool showsPicture(NodeBlueprint::Kind kind) {
  return kind == NodeBlueprint::Kind::Sprite || kind == NodeBlueprint::Kind::Button ||
         kind == NodeBlueprint::Kind::Progress;
}

bool anyKind(NodeBlueprint::Kind /*kind*/) { return true; }
bool isParticles(NodeBlueprint::Kind kind) { return kind == NodeBlueprint::Kind::Particles; }
bool isProgress(NodeBlueprint::Kind kind) { return kind == NodeBlueprint::Kind::Progress; }

using B = NodeBlueprint;
// Pairs are read through the address of their first member, so Vec2 and Size must keep their two
// floats side by side in that order.
constexpr NodeKey kNodeKeys[] = {
    {"name", anyKind, "text", [](const json_t* v, B& b) { return toText(v, b.name); }, 0},
    {"tag", anyKind, "an integer",
     [](const json_t* v, B& b) { return toInt(v, INT32_MIN, INT32_MAX, b.tag); }, 0},
    {"z", anyKind, "an integer",
     [](const json_t* v, B& b) { return toInt(v, INT32_MIN, INT32_MAX, b.z); }, 0},
    {"position", anyKind, "[x, y]",
     [](const json_t* v, B& b) { return toFloats(v, 2, &b.position.x); }, B::kPosition},
    {"anchor", anyKind, "[x, y]", [](const json_t* v, B& b) { return toFloats(v, 2, &b.anchor.x); },
     B::kAnchor},
    {"size", anyKind, "[width, height], not negative",
     [](const json_t* v, B& b) {
       // The size is stored before its sign is checked, so after a failure the blueprint must not
       // be used.
       return toFloats(v, 2, &b.size.width) && b.size.width >= 0 && b.size.height >= 0;
     },
     B::kSize},
    {"scale", anyKind, "a number or [x, y]",
     [](const json_t* v, B& b) {
       // toFloat leaves scale.x alone when the value is an array, so the pair form can be tried
       // next; a single 1.5 becomes (1.5, 1.5).
       if (!toFloat(v, b.scale.x)) return toFloats(v, 2, &b.scale.x);
       b.scale.y = b.scale.x;
       return true;
     },
     B::kScale},
    {"rotation", anyKind, "a number of degrees",
     [](const json_t* v, B& b) { return toFloat(v, b.rotation); }, B::kRotation},
    {"visible", anyKind, "true or false",
     [](const json_t* v, B& b) {
       if (!json_is_boolean(v)) return false;
       b.visible = json_is_true(v);
       return true;
     },
     B::kVisible},
    {"opacity", anyKind, "a number from 0 to 255",
     [](const json_t* v, B& b) {
       float opacity = 0;
       if (!toFloatIn(v, 0, 255, opacity)) return false;
       // The range check comes first, so the rounded value fits a byte: 127.5 becomes 128.
       b.opacity = uint8_t(std::lround(opacity));
       return true;
     },
     B::kOpacity},
    {"texture", showsPicture, "a picture file",
     [](const json_t* v, B& b) { return toFileName(v, b.texture); }, 0},
    {"rect", showsPicture, "[x, y, width, height]",
     [](const json_t* v, B& b) {
       // Read into a local array, so the blueprint's rect changes only after all four numbers have
       // passed.
       float r[4];
       if (!toFloats(v, 4, r) || r[2] < 0 || r[3] < 0) return false;
       b.rect = Rect(r[0], r[1], r[2], r[3]);
       return true;
     },
     B::kRect},
    {"file", isParticles, "a particle file",
     [](const json_t* v, B& b) { return toFileName(v, b.file); }, 0},
    {"percentage", isProgress, "a number from 0 to 100",
     [](const json_t* v, B& b) { return toFloatIn(v, 0, 100, b.percentage); }, B::kPercentage},
    {"midpoint", isProgress, "[x, y]",
     [](const json_t* v, B& b) { return toFloats(v, 2, &b.midpoint.x); }, B::kMidpoint},
    {"changeRate", isProgress, "[x, y]",
     [](const json_t* v, B& b) { return toFloats(v, 2, &b.changeRate.x); }, B::kChangeRate},
};

}  // namespace

const NodeKey* findNodeKey(std::string_view name) {
  for (const NodeKey& key : kNodeKeys) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

}  // namespace gv
