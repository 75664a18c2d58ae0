/*
 * Turns scene files into node trees and timelines, parsing each file once and building new objects
 * from the stored result on each load. fetch finds the full path, returns the cached parse or runs
 * SceneParser, which calls back through resolveInclude into fetch, so included files share the
 * same cache. nodeOf and timelineOf then make the caller's own objects and log stored errors. The
 * FromText loaders skip the cache for their own text but not for the files it includes.
 */
#include "gv/scene/SceneFile.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "NodeBlueprint.h"
#include "SceneParser.h"
#include "gv/node/Sprite.h"
#include "gv/particle/ParticleSystem.h"
#include "gv/service/FileUtils.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"
#include "gv/timeline/Timeline.h"
#include "gv/ui/Button.h"
#include "gv/ui/ProgressBar.h"

namespace gv {

namespace {

// Parsed files by full path. Main thread only, like every loader of the engine.
struct Cache {
  // fetch gives out raw pointers to these scenes; they stay good while more files are added, and
  // end with clearCache.
  std::unordered_map<std::string, std::unique_ptr<ParsedScene>> files;
  std::vector<std::string> reading;  // files being parsed, outermost first: include cycles
};

Cache& cache() {
  static Cache instance;
  return instance;
}

const ParsedScene* fetch(const std::string& file, std::string& error, bool& cycle);

// Gives the parser a function of the resolver's signature; fetch itself is overloaded.
const ParsedScene* resolveInclude(const std::string& file, std::string& error, bool& cycle) {
  return fetch(file, error, cycle);
}

const ParsedScene* fetch(const std::string& file, std::string& error) {
  bool cycle = false;
  return fetch(file, error, cycle);
}

// Null means the file was not found, could not be read or is already being parsed; none of these
// is cached, so the next call tries again. A file that was read but failed to parse is cached and
// returned, so callers must still check its root or timeline.
const ParsedScene* fetch(const std::string& file, std::string& error, bool& cycle) {
  const std::string path = Stage::get().files().fullPathForFilename(file);
  if (path.empty()) {
    error = file + ": file not found";
    return nullptr;
  }
  Cache& c = cache();
  if (auto it = c.files.find(path); it != c.files.end()) return it->second.get();
  // If a includes b and b includes a, `reading` holds a and b when a is asked for again. Without
  // this test the two would parse each other without end.
  if (std::find(c.reading.begin(), c.reading.end(), path) != c.reading.end()) {
    error = file + ": includes itself";
    cycle = true;
    return nullptr;
  }
  const std::optional<std::string> text = Stage::get().files().readText(file);
  if (!text) {
    error = file + ": cannot be read";
    return nullptr;
  }
  // The path must be on the list while parse runs, because includes come back into fetch during
  // that call. The result enters the cache only after it is complete.
  c.reading.push_back(path);
  auto parsed = std::make_unique<ParsedScene>(SceneParser::parse(*text, file, resolveInclude));
  c.reading.pop_back();
  return c.files.emplace(path, std::move(parsed)).first->second.get();
}

void applyPicture(Sprite* sprite, const NodeBlueprint& blueprint) {
  if (blueprint.texture.empty()) return;
  sprite->setTexture(blueprint.texture);
  // As Sprite::create(file, rect): a missing picture leaves an empty sprite.
  if (blueprint.has(NodeBlueprint::kRect) && sprite->getTexture() != nullptr)
    sprite->setTextureRect(blueprint.rect);
}

// Returns null when the node itself cannot be created. Properties without their field bit are not
// set, so the node keeps what its create function gave it.
Node* build(const NodeBlueprint& blueprint) {
  Node* node = nullptr;
  switch (blueprint.kind) {
    case NodeBlueprint::Kind::Node:
      node = Node::create();
      break;
    case NodeBlueprint::Kind::Sprite:
    case NodeBlueprint::Kind::Button: {
      Sprite* sprite =
          blueprint.kind == NodeBlueprint::Kind::Button ? Button::create() : Sprite::create();
      if (sprite != nullptr) applyPicture(sprite, blueprint);
      node = sprite;
      break;
    }
    case NodeBlueprint::Kind::Particles:
      node = ParticleSystem::create(blueprint.file);
      break;
    case NodeBlueprint::Kind::Progress: {
      // The picture and rect go to an inner sprite that the bar is created from; the common
      // properties below go to the bar.
      Sprite* picture = Sprite::create();
      if (picture == nullptr) return nullptr;
      applyPicture(picture, blueprint);
      ProgressBar* bar = ProgressBar::create(picture);
      if (bar == nullptr) return nullptr;
      if (blueprint.has(NodeBlueprint::kMidpoint)) bar->setMidpoint(blueprint.midpoint);
      if (blueprint.has(NodeBlueprint::kChangeRate)) bar->setBarChangeRate(blueprint.changeRate);
      if (blueprint.has(NodeBlueprint::kPercentage)) bar->setPercentage(blueprint.percentage);
      node = bar;
      break;
    }
  }
  if (node == nullptr) return nullptr;
  node->setName(blueprint.name);
  node->setTag(blueprint.tag);
  if (blueprint.has(NodeBlueprint::kSize)) node->setContentSize(blueprint.size);
  if (blueprint.has(NodeBlueprint::kAnchor)) node->setAnchorPoint(blueprint.anchor);
  if (blueprint.has(NodeBlueprint::kPosition)) node->setPosition(blueprint.position);
  if (blueprint.has(NodeBlueprint::kScale)) node->setScale(blueprint.scale.x, blueprint.scale.y);
  if (blueprint.has(NodeBlueprint::kRotation)) node->setRotation(blueprint.rotation);
  if (blueprint.has(NodeBlueprint::kVisible)) node->setVisible(blueprint.visible);
  if (blueprint.has(NodeBlueprint::kOpacity)) node->setOpacity(blueprint.opacity);
  node->setLocalZOrder(blueprint.z);
  for (const NodeBlueprint& childBlueprint : blueprint.children) {
    // A child that cannot be created is skipped, along with its subtree, and its siblings are
    // still added.
    if (Node* child = build(childBlueprint)) node->addChild(child, childBlueprint.z);
  }
  return node;
}

// A cached file's error is logged on its first use; a file that is no scene at all has
// one error for its tree and its timeline, so it is logged once for both.
void report(const ParsedScene& parsed, bool& reported, const std::string& error) {
  // `reported` is one of the scene's own flags, passed by reference; these flags change even
  // though the scene is const.
  if (reported) return;
  log("scene", "%s", error.c_str());
  reported = true;
  if (parsed.unreadable) parsed.rootReported = parsed.timelineReported = true;
}

// The parts a tree goes on without, said once for a cached file, with the first use of its tree.
void reportLeftOut(const ParsedScene& parsed) {
  if (parsed.leftOutReported) return;
  for (const std::string& message : parsed.leftOut) log("scene", "%s", message.c_str());
  parsed.leftOutReported = true;
}

Node* nodeOf(const ParsedScene& parsed) {
  if (!parsed.root) {
    report(parsed, parsed.rootReported, parsed.rootError);
    return nullptr;
  }
  reportLeftOut(parsed);
  return build(*parsed.root);
}

Timeline* timelineOf(const ParsedScene& parsed) {
  if (!parsed.timeline) {
    report(parsed, parsed.timelineReported, parsed.timelineError);
    return nullptr;
  }
  // A clone, so that the caller does not share the cached timeline with later loads.
  return parsed.timeline->clone();
}

// Walks parents before children and keeps the first use of each name, so the list follows the
// order of the tree. Pictures named by timeline keys or particle files are not gathered.
void collectPictures(const NodeBlueprint& blueprint, std::vector<std::string>& files) {
  if (!blueprint.texture.empty() &&
      std::find(files.begin(), files.end(), blueprint.texture) == files.end()) {
    files.push_back(blueprint.texture);
  }
  for (const NodeBlueprint& child : blueprint.children) collectPictures(child, files);
}

}  // namespace

// Builds no nodes; a file that cannot be used gives an empty list and a log line.
std::vector<std::string> SceneFile::pictures(const std::string& file) {
  std::vector<std::string> files;
  std::string error;
  const ParsedScene* parsed = fetch(file, error);
  if (parsed == nullptr) {
    log("scene", "%s", error.c_str());
  } else if (!parsed->root) {
    report(*parsed, parsed->rootReported, parsed->rootError);
  } else {
    reportLeftOut(*parsed);
    collectPictures(*parsed->root, files);
  }
  return files;
}

// A fetch failure is logged on each call, since nothing was cached that could remember it; a parse
// error is logged once through nodeOf.
Node* SceneFile::loadNode(const std::string& file) {
  std::string error;
  const ParsedScene* parsed = fetch(file, error);
  if (parsed == nullptr) {
    log("scene", "%s", error.c_str());
    return nullptr;
  }
  return nodeOf(*parsed);
}

Timeline* SceneFile::loadTimeline(const std::string& file) {
  std::string error;
  const ParsedScene* parsed = fetch(file, error);
  if (parsed == nullptr) {
    log("scene", "%s", error.c_str());
    return nullptr;
  }
  return timelineOf(*parsed);
}

// The parsed scene is a temporary that lives until nodeOf returns. Its reported flags go with it,
// so the same bad text is logged again on each call.
Node* SceneFile::loadNodeFromText(const std::string& text, const std::string& file) {
  return nodeOf(SceneParser::parse(text, file, resolveInclude));
}

Timeline* SceneFile::loadTimelineFromText(const std::string& text, const std::string& file) {
  return timelineOf(SceneParser::parse(text, file, resolveInclude));
}

// Ends all scenes that fetch returned, so it must not run while one is still in use. Files are
// read anew on their next load.
void SceneFile::clearCache() { cache().files.clear(); }

}  // namespace gv
