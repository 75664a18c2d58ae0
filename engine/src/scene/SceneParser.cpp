/*
 * Parses the JSON text of a scene into a ParsedScene, which holds a blueprint tree, a timeline and
 * the error text for whichever of them failed. parse checks the document's outer shape, then lets
 * one Reader read the root and after it the timeline; each may fail without spoiling the other.
 * Reader descends recursively, passing a Place along for messages, and gets included files through
 * the caller's resolver. Its readers return false as soon as something is wrong, with the reason
 * in error_. Node, include and depth limits bound what one file can build.
 */
#include "SceneParser.h"

#include <jansson.h>

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "JsonValues.h"
#include "NodeKeys.h"

namespace gv {

namespace {

constexpr std::string_view kFormat = "gv-scene 1";
// Frames beyond this are surely a typo, and keep frame arithmetic far from overflow.
constexpr int kMaxFrame = 1000000;

// Releases the document's reference. The json_t pointers taken from inside the document are
// borrowed, so they are good only while the document is held.
struct JsonDeleter {
  void operator()(json_t* json) const { json_decref(json); }
};
using JsonPtr = std::unique_ptr<json_t, JsonDeleter>;

const char* kindName(NodeBlueprint::Kind kind) {
  switch (kind) {
    case NodeBlueprint::Kind::Node:
      return "node";
    case NodeBlueprint::Kind::Sprite:
      return "sprite";
    case NodeBlueprint::Kind::Button:
      return "button";
    case NodeBlueprint::Kind::Particles:
      return "particles";
    case NodeBlueprint::Kind::Progress:
      return "progress";
  }
  return "node";
}

// Names must match exactly, including case; `kind` keeps its value when none does.
bool parseKind(std::string_view text, NodeBlueprint::Kind& kind) {
  static constexpr std::pair<std::string_view, NodeBlueprint::Kind> kKinds[] = {
      {"node", NodeBlueprint::Kind::Node},         {"sprite", NodeBlueprint::Kind::Sprite},
      {"button", NodeBlueprint::Kind::Button},     {"particles", NodeBlueprint::Kind::Particles},
      {"progress", NodeBlueprint::Kind::Progress},
  };
  for (const auto& [name, value] : kKinds) {
    if (name == text) {
      kind = value;
      return true;
    }
  }
  return false;
}

bool parseProperty(std::string_view text, TimelineTrack::Property& property) {
  using P = TimelineTrack::Property;
  static constexpr std::pair<std::string_view, P> kProperties[] = {
      {"position", P::Position}, {"scale", P::Scale},     {"rotation", P::Rotation},
      {"opacity", P::Opacity},   {"visible", P::Visible}, {"texture", P::Texture},
  };
  for (const auto& [name, value] : kProperties) {
    if (name == text) {
      property = value;
      return true;
    }
  }
  return false;
}

// Counts levels, not nodes: a leaf gives 1, and a root whose longest branch is child and
// grandchild gives 3.
int depthOf(const NodeBlueprint& blueprint) {
  int deepest = 0;
  for (const NodeBlueprint& child : blueprint.children) deepest = std::max(deepest, depthOf(child));
  return deepest + 1;
}

// Where in the file a value sits ("root/children[3]"); spelled out only for a message, so
// reading a good file builds no strings.
struct Place {
  // Points to a Place in a calling function's frame, so a Place must not be kept after the call it
  // was made for.
  const Place* parent;
  const char* label;
  size_t index = kNoIndex;
  static constexpr size_t kNoIndex = size_t(-1);

  std::string text() const {
    std::string out = parent != nullptr ? parent->text() : std::string();
    if (parent != nullptr) out += '/';
    out += label;
    if (index != kNoIndex) {
      out += '[';
      out += std::to_string(index);
      out += ']';
    }
    return out;
  }
};

void append(std::string& out, std::string_view part) { out.append(part); }
void append(std::string& out, int number) { out.append(std::to_string(number)); }

// Holds the state of one parse: the last error, the node and include counts, and the list of parts
// left out. It keeps references to the file name and resolver, so both must outlive it.
class Reader {
 public:
  Reader(const std::string& file, const SceneParser::IncludeResolver& resolveInclude)
      : file_(file), resolveInclude_(resolveInclude) {}

  const std::string& error() const { return error_; }
  size_t nodeCount() const { return nodes_; }
  std::vector<std::string>& leftOut() { return leftOut_; }
  bool cyclic() const { return cyclic_; }

  // Messages are built by appending parts (text or integers): GCC 12 at -O3 misreads
  // chains of "text" + std::string as overlapping copies.
  template <class... Parts>
  bool fail(const Place& where, const Parts&... parts) {
    // Replaces any earlier message. The result is false in all cases, so a reader can fail and
    // return in one statement.
    error_ = file_;
    error_ += ": ";
    error_ += where.text();
    error_ += ": ";
    (append(error_, parts), ...);
    return false;
  }

  // False, with error() saying why, when the file must be refused. Given `leftOut`, a node
  // whose include cannot be loaded sets it instead and reads as nothing.
  bool readNode(const json_t* json, const Place& where, int depth, NodeBlueprint& blueprint,
                bool* leftOut = nullptr);
  bool readTimeline(const json_t* json, RefPtr<Timeline>& out);

 private:
  const ParsedScene* resolve(const std::string& file, std::string& error, bool& cycle) const {
    const ParsedScene* parsed = resolveInclude_ ? resolveInclude_(file, error, cycle) : nullptr;
    // Covers an empty resolver, and one that returned null without a reason; a reason it did give
    // is kept.
    if (parsed == nullptr && error.empty()) error = "includes are not available here";
    return parsed;
  }
  // {"old prefix": "new prefix", ...}: every picture of the included tree whose name
  // begins with an old prefix (the longest that fits) takes the new one instead.
  void noteLeftOut(const Place& where, std::string_view include, const std::string& why);
  void takeLeftOut(const std::vector<std::string>& messages);
  bool retexture(const json_t* textures, const Place& where, NodeBlueprint& blueprint);
  bool includeTimeline(const json_t* include, const Place& where, RefPtr<Timeline>& out);
  bool readNodeKey(const char* key, const json_t* value, const Place& where, int depth,
                   NodeBlueprint& blueprint);
  bool readChildren(const json_t* value, const Place& where, int depth, NodeBlueprint& blueprint);
  bool readAnimation(const json_t* json, const Place& where, int duration, AnimationInfo& out);
  bool readTrack(const json_t* json, const Place& where, int duration, TimelineTrack& out);
  bool readKey(const json_t* json, const Place& where, TimelineTrack::Property property,
               TimelineTrack::Key& key);

  // Counts `count` more nodes into what this file builds; false past the bound.
  bool addNodes(const Place& where, size_t count) {
    // The sum stays raised after a refusal, which does no harm because the failure ends the
    // reading of the root.
    nodes_ += count;
    if (nodes_ <= SceneParser::kMaxNodes) return true;
    return fail(where, "the file builds more than ", int(SceneParser::kMaxNodes),
                " nodes (includes count in full)");
  }

  const std::string& file_;
  const SceneParser::IncludeResolver& resolveInclude_;
  std::string error_;
  size_t nodes_ = 0;
  size_t includes_ = 0;
  std::vector<std::string> leftOut_;
  bool cyclic_ = false;
};

// Gives, for example, "main.json: root/children[2]: include 'b.json' left out: b.json: file not
// found".
void Reader::noteLeftOut(const Place& where, std::string_view include, const std::string& why) {
  std::string message = file_;
  message += ": ";
  message += where.text();
  message += ": include '";
  message += include;
  message += "' left out: ";
  message += why;
  leftOut_.push_back(std::move(message));
}

// An included tree's own gaps are this file's too; a file included many times says each once.
void Reader::takeLeftOut(const std::vector<std::string>& messages) {
  for (const std::string& message : messages) {
    if (std::find(leftOut_.begin(), leftOut_.end(), message) == leftOut_.end()) {
      leftOut_.push_back(message);
    }
  }
}

// Settles the kind first, from the include, the 'kind' key or a 'texture' key, because the key
// loop at the end checks each property against it. The root is at depth 1. When leftOut is set,
// true is returned but the blueprint holds nothing to use.
bool Reader::readNode(const json_t* json, const Place& where, int depth, NodeBlueprint& blueprint,
                      bool* leftOut) {
  if (!json_is_object(json)) return fail(where, "a node must be an object");
  if (depth > SceneParser::kMaxDepth) {
    return fail(where, "nodes nest deeper than ", SceneParser::kMaxDepth);
  }
  const json_t* include = json_object_get(json, "include");
  const json_t* kind = json_object_get(json, "kind");
  // Must be refused here, because readNodeKey passes over 'textures' without a word.
  if (include == nullptr && json_object_get(json, "textures") != nullptr) {
    return fail(where, "'textures' belongs to a node that includes a file");
  }
  if (include != nullptr) {
    if (!json_is_string(include) || json_string_length(include) == 0) {
      return fail(where, "'include' must name a scene file");
    }
    if (kind != nullptr) return fail(where, "an included node takes the kind of the file's root");
    // Counts attempts, so includes that end up left out use up the allowance too.
    if (++includes_ > SceneParser::kMaxIncludes) {
      return fail(where, "more than ", int(SceneParser::kMaxIncludes), " includes in one file");
    }
    std::string includeError;
    bool cycle = false;
    const ParsedScene* parsed = resolve(json_string_value(include), includeError, cycle);
    // The file was parsed but has no usable root; its stored error and cycle flag stand in for
    // those of a failed resolve.
    if (parsed != nullptr && !parsed->root) {
      includeError = parsed->rootError;
      cycle = parsed->cyclic;
    }
    if (parsed == nullptr || !parsed->root) {
      // A missing or damaged part is left out; a cycle is the file's own fault.
      if (leftOut != nullptr && !cycle) {
        // readChildren passes leftOut and drops such a child, while the file's root is read
        // without it, so a root whose include cannot be loaded fails. The other keys of a node
        // left out are not checked.
        noteLeftOut(where, json_string_value(include), includeError);
        *leftOut = true;
        return true;
      }
      // Stored with the parsed file, so a file that includes this one also fails instead of
      // leaving the part out.
      cyclic_ = cyclic_ || cycle;
      return fail(where, "include '", json_string_value(include), "': ", includeError);
    }
    const NodeBlueprint& included = *parsed->root;
    // The included root takes this node's own level, hence the minus one: a tree 4 levels deep
    // included at depth 3 reaches depth 6.
    if (depth + depthOf(included) - 1 > SceneParser::kMaxDepth) {
      return fail(where, "nodes nest deeper than ", SceneParser::kMaxDepth);
    }
    // Counted before the copy, so a refused include costs nothing.
    if (!addNodes(where, parsed->nodeCount)) return false;
    // A copy, so new textures and the keys read below change this node and not the included file's
    // own scene.
    blueprint = included;
    takeLeftOut(parsed->leftOut);
    if (const json_t* textures = json_object_get(json, "textures")) {
      if (!retexture(textures, where, blueprint)) return false;
    }
  } else if (kind != nullptr) {
    if (!json_is_string(kind) || !parseKind(json_string_value(kind), blueprint.kind)) {
      const std::string text = json_is_string(kind) ? json_string_value(kind) : "?";
      return fail(where, "unknown kind '", text, "'");
    }
  } else if (json_object_get(json, "texture") != nullptr) {
    // Set before the key loop, or 'texture' would be refused as no property of a plain node.
    blueprint.kind = NodeBlueprint::Kind::Sprite;  // a picture says what it is
  }
  // An included tree was already counted in full, its root among the rest.
  if (include == nullptr && !addNodes(where, 1)) return false;
  const char* key;
  json_t* value;
  // Runs for included nodes too, so a key given here replaces the value from the included root.
  // The const_cast is there because jansson's iteration takes a non-const object; nothing is
  // changed.
  json_object_foreach(const_cast<json_t*>(json), key, value) {
    if (!readNodeKey(key, value, where, depth, blueprint)) return false;
  }
  return true;
}

// With "ui/" mapped to "blue/" and "ui/btn_" to "red/b_", "ui/btn_ok.png" fits both and becomes
// "red/b_ok.png" by the longer one, while "ui/bar.png" becomes "blue/bar.png". A 'texture' key on
// the including node is read after this, so it is not renamed.
bool Reader::retexture(const json_t* textures, const Place& where, NodeBlueprint& blueprint) {
  if (!json_is_object(textures) || json_object_size(textures) == 0) {
    return fail(where, "'textures' must map picture names (or their beginnings) to new ones");
  }
  std::vector<std::pair<std::string, std::string>> renames;
  const char* from;
  json_t* to;
  json_object_foreach(const_cast<json_t*>(textures), from, to) {
    // An empty beginning would match each name, even that of a node without a picture.
    if (*from == '\0' || !json_is_string(to) || json_string_length(to) == 0) {
      return fail(where, "'textures' must map picture names (or their beginnings) to new ones");
    }
    renames.emplace_back(from, json_string_value(to));
  }
  // A lambda has no name for itself inside its body, so it is handed in as `self` to recurse.
  auto apply = [&renames](auto& self, NodeBlueprint& node) -> void {
    const std::pair<std::string, std::string>* best = nullptr;
    for (const auto& rename : renames) {
      if (node.texture.starts_with(rename.first) &&
          (best == nullptr || rename.first.size() > best->first.size())) {
        best = &rename;
      }
    }
    // Applied once per node: the new name is not compared with the prefixes again, so swapping two
    // prefixes works.
    if (best != nullptr) node.texture = best->second + node.texture.substr(best->first.size());
    for (NodeBlueprint& child : node.children) self(self, child);
  };
  apply(apply, blueprint);
  return true;
}

// Expects blueprint.kind to be final, since the row's takes decides by it whether the key is
// allowed.
bool Reader::readNodeKey(const char* key, const json_t* value, const Place& where, int depth,
                         NodeBlueprint& blueprint) {
  const std::string_view k = key;
  if (k == "kind" || k == "include") return true;  // read first, by readNode
  if (k == "textures") return true;                // applied to the included tree by readNode
  if (k == "children") return readChildren(value, where, depth, blueprint);
  const NodeKey* row = findNodeKey(k);
  if (row == nullptr) return fail(where, "unknown key '", k, "'");
  if (!row->takes(blueprint.kind)) {
    return fail(where, "'", k, "' is not a property of a ", kindName(blueprint.kind));
  }
  if (!row->read(value, blueprint)) return fail(where, "'", k, "' must be ", row->shape);
  // Marked only after a successful read, so a set bit means that the value was given and accepted.
  blueprint.fields |= row->field;
  // A '/' would make the node unreachable by name path.
  if (k == "name" && blueprint.name.find('/') != std::string::npos) {
    return fail(where, "a name cannot hold '/'");
  }
  return true;
}

bool Reader::readChildren(const json_t* value, const Place& where, int depth,
                          NodeBlueprint& blueprint) {
  if (!json_is_array(value)) return fail(where, "'children' must be an array of nodes");
  const size_t count = json_array_size(value);
  // An included node already has the children of the included root; the ones listed here are added
  // after them.
  blueprint.children.reserve(blueprint.children.size() + count);
  for (size_t i = 0; i < count; ++i) {
    NodeBlueprint child;
    bool leftOut = false;
    // The index is the position in the file's array, so messages stay right even when earlier
    // children were left out.
    if (!readNode(json_array_get(value, i), Place{&where, "children", i}, depth + 1, child,
                  &leftOut)) {
      return false;
    }
    if (!leftOut) blueprint.children.push_back(std::move(child));
  }
  return true;
}

// Unlike a child node, a timeline include is not left out when it cannot be loaded: it fails this
// file's timeline, while the root is unaffected.
bool Reader::includeTimeline(const json_t* include, const Place& where, RefPtr<Timeline>& out) {
  if (!json_is_string(include) || json_string_length(include) == 0) {
    return fail(where, "'include' must name a scene file");
  }
  std::string error;
  bool cycle = false;
  const ParsedScene* parsed = resolve(json_string_value(include), error, cycle);
  // The resolver succeeded here, so `error` is still empty and the reason comes from the included
  // scene.
  if (parsed != nullptr && !parsed->timeline) error = parsed->timelineError;
  if (parsed == nullptr || !parsed->timeline) {
    return fail(where, "include '", json_string_value(include), "': ", error);
  }
  const Timeline& shared = *parsed->timeline;
  // Builds a new timeline under this file's name from the other's frame rate, duration, animations
  // and tracks.
  out = Timeline::create(file_, shared.getFrameRate(), shared.getDuration(), shared.getAnimations(),
                         shared.getTracks());
  // fail returns false, so this is true on success, and otherwise records the message and gives
  // false.
  return out != nullptr || fail(where, "out of memory");
}

// Works in two steps because JSON keys may come in any order: the first loop checks the simple
// values and remembers the arrays, and the arrays are read once it is known whether a duration was
// given.
bool Reader::readTimeline(const json_t* json, RefPtr<Timeline>& out) {
  const Place where{nullptr, "timeline"};
  if (!json_is_object(json)) return fail(where, "must be an object");
  // A near-copy's timeline is another file's, whole.
  if (const json_t* include = json_object_get(json, "include")) {
    if (json_object_size(json) != 1) return fail(where, "an included timeline takes no other keys");
    return includeTimeline(include, where, out);
  }
  double frameRate = 30;
  int duration = -1;  // unknown until the frames are read
  const json_t* animations = nullptr;
  const json_t* tracks = nullptr;
  const char* key;
  json_t* value;
  json_object_foreach(const_cast<json_t*>(json), key, value) {
    const std::string_view k = key;
    if (k == "frameRate") {
      float rate = 0;
      // Written through a float first, so a value too large for one is refused along with text,
      // zero and negative rates.
      if (!toFloat(value, rate) || rate <= 0 || rate > 1000) {
        return fail(where, "'frameRate' must be a number of frames a second, above 0");
      }
      frameRate = rate;
    } else if (k == "duration") {
      if (!toInt(value, 0, kMaxFrame, duration)) {
        return fail(where, "'duration' must be the last frame index, from 0 to ", kMaxFrame);
      }
    } else if (k == "animations") {
      if (!json_is_array(value)) return fail(where, "'animations' must be an array");
      animations = value;
    } else if (k == "tracks") {
      if (!json_is_array(value)) return fail(where, "'tracks' must be an array");
      tracks = value;
    } else {
      return fail(where, "unknown key '", k, "'");
    }
  }
  // Frames are checked against the stated duration while reading; without one, the last
  // frame used is the duration.
  const int limit = duration >= 0 ? duration : kMaxFrame;
  std::vector<AnimationInfo> infos;
  // Stands in for a missing duration: an animation ending at 40 and a track whose last key is at
  // 55 give 55, and with neither it stays 0.
  int lastFrame = 0;
  if (animations != nullptr) {
    const size_t count = json_array_size(animations);
    infos.reserve(count);
    std::unordered_set<std::string> names;
    for (size_t i = 0; i < count; ++i) {
      const Place at{&where, "animations", i};
      AnimationInfo info;
      if (!readAnimation(json_array_get(animations, i), at, limit, info)) return false;
      // Must come before info is moved into the list, as the name is needed both for the set and
      // for the message.
      if (!names.insert(info.name).second) return fail(at, "a second animation '", info.name, "'");
      lastFrame = std::max(lastFrame, info.endIndex);
      infos.push_back(std::move(info));
    }
  }
  std::vector<TimelineTrack> parsedTracks;
  if (tracks != nullptr) {
    const size_t count = json_array_size(tracks);
    parsedTracks.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      TimelineTrack track;
      if (!readTrack(json_array_get(tracks, i), Place{&where, "tracks", i}, limit, track)) {
        return false;
      }
      // readTrack refuses an empty key list and demands rising frames, so back() exists and holds
      // the track's highest frame.
      lastFrame = std::max(lastFrame, track.keys.back().frame);
      parsedTracks.push_back(std::move(track));
    }
  }
  out = Timeline::create(file_, frameRate, duration >= 0 ? duration : lastFrame, std::move(infos),
                         std::move(parsedTracks));
  return out != nullptr || fail(where, "out of memory");
}

// `limit` is the last frame allowed: the stated duration, or kMaxFrame without one.
bool Reader::readAnimation(const json_t* json, const Place& where, int limit, AnimationInfo& out) {
  if (!json_is_object(json))
    return fail(where, "an animation must be {\"name\", \"from\", \"to\"}");
  // Flags are needed because 0 is a valid frame, so a stored number cannot show that its key was
  // missing.
  bool hasName = false, hasFrom = false, hasTo = false;
  const char* key;
  json_t* value;
  json_object_foreach(const_cast<json_t*>(json), key, value) {
    const std::string_view k = key;
    if (k == "name") {
      if (!json_is_string(value) || json_string_length(value) == 0) {
        return fail(where, "'name' must be a text");
      }
      out.name = json_string_value(value);
      hasName = true;
    } else if (k == "from" || k == "to") {
      int& frame = k == "from" ? out.startIndex : out.endIndex;
      if (!toInt(value, 0, kMaxFrame, frame)) return fail(where, "'", k, "' must be a frame index");
      (k == "from" ? hasFrom : hasTo) = true;
    } else {
      return fail(where, "unknown key '", k, "'");
    }
  }
  if (!hasName || !hasFrom || !hasTo)
    return fail(where, "an animation needs \"name\", \"from\" and \"to\"");
  // Compared after the loop because "to" may come before "from". Equal frames are accepted.
  if (out.startIndex > out.endIndex) {
    return fail(where, "'", out.name, "' ends (", out.endIndex, ") before it starts (",
                out.startIndex, ")");
  }
  // The start is not above the end by now, so checking the end covers both.
  if (out.endIndex > limit) {
    return fail(where, "'", out.name, "' ends after the last frame ", limit);
  }
  return true;
}

// The first loop only remembers node, property and keys; how a key is read depends on the
// property, which may stand after the keys in the file.
bool Reader::readTrack(const json_t* json, const Place& where, int limit, TimelineTrack& out) {
  if (!json_is_object(json)) return fail(where, "a track must be an object");
  const json_t* node = nullptr;
  const json_t* property = nullptr;
  const json_t* keys = nullptr;
  bool step = false;
  const char* key;
  json_t* value;
  json_object_foreach(const_cast<json_t*>(json), key, value) {
    const std::string_view k = key;
    if (k == "node") {
      node = value;
    } else if (k == "property") {
      property = value;
    } else if (k == "keys") {
      keys = value;
    } else if (k == "interpolation") {
      const std::string_view mode = json_is_string(value) ? json_string_value(value) : "";
      if (mode != "linear" && mode != "step")
        return fail(where, "'interpolation' must be \"linear\" or \"step\"");
      step = mode == "step";
    } else {
      return fail(where, "unknown key '", k, "'");
    }
  }
  if (node == nullptr || !json_is_string(node))
    return fail(where, "'node' must be a name path (\"\" for the node itself)");
  out.path = json_string_value(node);
  if (property == nullptr || !json_is_string(property) ||
      !parseProperty(json_string_value(property), out.property)) {
    const std::string text =
        property != nullptr && json_is_string(property) ? json_string_value(property) : "";
    return fail(where, "unknown property '", text, "'");
  }
  if (keys == nullptr || !json_is_array(keys) || json_array_size(keys) == 0) {
    return fail(where, "'keys' must be a non-empty array");
  }
  const size_t count = json_array_size(keys);
  // Sized once up front, so the references into the vector stay valid through the loop.
  out.keys.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const Place at{&where, "keys", i};
    TimelineTrack::Key& k = out.keys[i];
    if (!readKey(json_array_get(keys, i), at, out.property, k)) return false;
    // Interpolation is given per track but stored in each key.
    k.step = step;
    if (k.frame > limit) return fail(at, "frame ", k.frame, " is after the last frame ", limit);
    // Frames must strictly rise: with 10, 20, 20 the third key is refused. readTimeline relies on
    // this order to find the last frame.
    if (i > 0 && k.frame <= out.keys[i - 1].frame) {
      return fail(at, "frame ", k.frame, " does not come after the key before it");
    }
  }
  return true;
}

// The first element is the frame; what follows depends on the property. On failure `key` may be
// partly filled.
bool Reader::readKey(const json_t* json, const Place& where, TimelineTrack::Property property,
                     TimelineTrack::Key& key) {
  using P = TimelineTrack::Property;
  // Chosen before any check, so both the early length test and the final result can report the
  // form that fits the property.
  const char* shape = "";
  switch (property) {
    case P::Position:
      shape = "a position key is [frame, x, y]";
      break;
    case P::Scale:
      shape = "a scale key is [frame, scale] or [frame, x, y]";
      break;
    case P::Rotation:
      shape = "a rotation key is [frame, degrees]";
      break;
    case P::Opacity:
      shape = "an opacity key is [frame, 0..255]";
      break;
    case P::Visible:
      shape = "a visible key is [frame, true/false]";
      break;
    case P::Texture:
      shape = "a texture key is [frame, \"picture.png\"]";
      break;
  }
  // At least two elements are required here, so reading elements 0 and 1 below stays within the
  // array.
  if (!json_is_array(json) || json_array_size(json) < 2) return fail(where, shape);
  if (!toInt(json_array_get(json, 0), 0, kMaxFrame, key.frame)) {
    return fail(where, "the first element must be a frame index from 0 to ", kMaxFrame);
  }
  const size_t size = json_array_size(json);
  const json_t* first = json_array_get(json, 1);
  bool ok = false;
  switch (property) {
    case P::Position:
      ok =
          size == 3 && toFloat(first, key.value.x) && toFloat(json_array_get(json, 2), key.value.y);
      break;
    case P::Scale:
      // [12, 1.5] scales both axes by 1.5, while [12, 1.5, 2] gives each axis its own factor.
      if (size == 2) {
        ok = toFloat(first, key.value.x);
        key.value.y = key.value.x;
      } else {
        ok = size == 3 && toFloat(first, key.value.x) &&
             toFloat(json_array_get(json, 2), key.value.y);
      }
      break;
    case P::Rotation:
      ok = size == 2 && toFloat(first, key.value.x);
      break;
    case P::Opacity:
      // Kept as a float without rounding, unlike a node block's opacity.
      ok = size == 2 && toFloat(first, key.value.x) && key.value.x >= 0 && key.value.x <= 255;
      break;
    case P::Visible:
      ok = size == 2 && json_is_boolean(first);
      // Stored as 1 or 0 in value.x; for a value that is no boolean, ok is already false.
      key.value.x = json_is_true(first) ? 1 : 0;
      break;
    case P::Texture:
      ok = size == 2 && json_is_string(first) && json_string_length(first) > 0;
      if (ok) key.text = json_string_value(first);
      break;
  }
  return ok || fail(where, shape);
}

}  // namespace

// Reports failure through the result's error fields. When the document itself is unusable, the
// root and timeline get the same message and unreadable is set, which lets SceneFile log it once.
ParsedScene SceneParser::parse(std::string_view text, const std::string& file,
                               const IncludeResolver& resolveInclude) {
  ParsedScene result;
  // Moves the result out, so each use must be returned at once.
  auto failBoth = [&](const std::string& message) {
    result.rootError = message;
    result.timelineError = message;
    result.unreadable = true;
    return std::move(result);
  };
  json_error_t jsonError;
  // The flag makes a repeated key a parse error instead of letting the later value win. The length
  // is passed because a string_view need not end in a null character.
  JsonPtr document(json_loadb(text.data(), text.size(), JSON_REJECT_DUPLICATES, &jsonError));
  if (!document) {
    std::string message = file + ": ";
    // The line is added only when jansson supplies one.
    if (jsonError.line > 0) message += "line " + std::to_string(jsonError.line) + ": ";
    return failBoth(message + jsonError.text);
  }
  if (!json_is_object(document.get()))
    return failBoth(file + ": the file must hold one JSON object");
  const json_t* format = nullptr;
  const json_t* root = nullptr;
  const json_t* timeline = nullptr;
  const char* key;
  json_t* value;
  json_object_foreach(document.get(), key, value) {
    const std::string_view k = key;
    if (k == "format") {
      format = value;
    } else if (k == "root") {
      root = value;
    } else if (k == "timeline") {
      timeline = value;
    } else {
      return failBoth(file + ": unknown key '" + std::string(k) + "'");
    }
  }
  if (format == nullptr) return failBoth(file + ": no \"format\": \"gv-scene 1\"");
  // kFormat is a string_view, so this compares characters, not pointers.
  if (!json_is_string(format) || json_string_value(format) != kFormat) {
    return failBoth(file + ": unsupported format (this engine reads \"gv-scene 1\")");
  }

  Reader reader(file, resolveInclude);
  if (root == nullptr) {
    result.rootError = file + ": no \"root\" node";
  } else {
    NodeBlueprint blueprint;
    if (reader.readNode(root, Place{nullptr, "root"}, 1, blueprint)) {
      // Reached only on success, so a half-read tree is dropped and an empty root goes with a
      // rootError.
      result.root = std::move(blueprint);
      result.nodeCount = reader.nodeCount();
      result.leftOut = std::move(reader.leftOut());
    } else {
      // Copied out now, because a failure in the timeline would overwrite the reader's single
      // message.
      result.rootError = reader.error();
      result.cyclic = reader.cyclic();
    }
  }
  if (timeline == nullptr) {
    // A file without a timeline has an empty one: frame 0 and no animations.
    result.timeline = Timeline::create(file, 30, 0, {}, {});
  } else if (!reader.readTimeline(timeline, result.timeline)) {
    result.timelineError = reader.error();
    // Callers take a null timeline to mean failure, so the error text and the null go together.
    result.timeline = nullptr;
  }
  return result;
}

}  // namespace gv
