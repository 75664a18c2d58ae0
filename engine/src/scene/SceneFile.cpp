#include "gv/scene/SceneFile.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "NodeSpec.h"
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
  std::unordered_map<std::string, std::unique_ptr<ParsedScene>> files;
  std::vector<std::string> reading;  // files being parsed, outermost first: include cycles
};

Cache& cache() {
  static Cache instance;
  return instance;
}

const ParsedScene* fetch(const std::string& file, std::string& error);

const NodeSpec* resolveInclude(const std::string& file, std::string& error) {
  const ParsedScene* parsed = fetch(file, error);
  if (parsed == nullptr) return nullptr;
  if (!parsed->root) {
    error = parsed->rootError;
    return nullptr;
  }
  return &*parsed->root;
}

const ParsedScene* fetch(const std::string& file, std::string& error) {
  const std::string path = Stage::get().files().fullPathForFilename(file);
  if (path.empty()) {
    error = file + ": file not found";
    return nullptr;
  }
  Cache& c = cache();
  if (auto it = c.files.find(path); it != c.files.end()) return it->second.get();
  if (std::find(c.reading.begin(), c.reading.end(), path) != c.reading.end()) {
    error = file + ": includes itself";
    return nullptr;
  }
  const std::optional<std::string> text = Stage::get().files().readText(file);
  if (!text) {
    error = file + ": cannot be read";
    return nullptr;
  }
  c.reading.push_back(path);
  auto parsed = std::make_unique<ParsedScene>(SceneParser::parse(*text, file, resolveInclude));
  c.reading.pop_back();
  return c.files.emplace(path, std::move(parsed)).first->second.get();
}

void applyPicture(Sprite* sprite, const NodeSpec& spec) {
  if (spec.texture.empty()) return;
  sprite->setTexture(spec.texture);
  // As Sprite::create(file, rect): a missing picture leaves an empty sprite.
  if (spec.has(NodeSpec::kRect) && sprite->getTexture() != nullptr)
    sprite->setTextureRect(spec.rect);
}

Node* build(const NodeSpec& spec) {
  Node* node = nullptr;
  switch (spec.kind) {
    case NodeSpec::Kind::Node:
      node = Node::create();
      break;
    case NodeSpec::Kind::Sprite:
    case NodeSpec::Kind::Button: {
      Sprite* sprite = spec.kind == NodeSpec::Kind::Button ? Button::create() : Sprite::create();
      if (sprite != nullptr) applyPicture(sprite, spec);
      node = sprite;
      break;
    }
    case NodeSpec::Kind::Particles:
      node = ParticleSystem::create(spec.file);
      break;
    case NodeSpec::Kind::Progress: {
      Sprite* picture = Sprite::create();
      if (picture == nullptr) return nullptr;
      applyPicture(picture, spec);
      ProgressBar* bar = ProgressBar::create(picture);
      if (bar == nullptr) return nullptr;
      if (spec.has(NodeSpec::kMidpoint)) bar->setMidpoint(spec.midpoint);
      if (spec.has(NodeSpec::kChangeRate)) bar->setBarChangeRate(spec.changeRate);
      if (spec.has(NodeSpec::kPercentage)) bar->setPercentage(spec.percentage);
      node = bar;
      break;
    }
  }
  if (node == nullptr) return nullptr;
  node->setName(spec.name);
  node->setTag(spec.tag);
  if (spec.has(NodeSpec::kSize)) node->setContentSize(spec.size);
  if (spec.has(NodeSpec::kAnchor)) node->setAnchorPoint(spec.anchor);
  if (spec.has(NodeSpec::kPosition)) node->setPosition(spec.position);
  if (spec.has(NodeSpec::kScale)) node->setScale(spec.scale.x, spec.scale.y);
  if (spec.has(NodeSpec::kRotation)) node->setRotation(spec.rotation);
  if (spec.has(NodeSpec::kVisible)) node->setVisible(spec.visible);
  if (spec.has(NodeSpec::kOpacity)) node->setOpacity(spec.opacity);
  node->setLocalZOrder(spec.z);
  for (const NodeSpec& childSpec : spec.children) {
    if (Node* child = build(childSpec)) node->addChild(child, childSpec.z);
  }
  return node;
}

Node* nodeOf(const ParsedScene& parsed) {
  if (!parsed.root) {
    log("scene", "%s", parsed.rootError.c_str());
    return nullptr;
  }
  return build(*parsed.root);
}

Timeline* timelineOf(const ParsedScene& parsed) {
  if (!parsed.timeline) {
    log("scene", "%s", parsed.timelineError.c_str());
    return nullptr;
  }
  return parsed.timeline->clone();
}

}  // namespace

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

Node* SceneFile::loadNodeFromText(const std::string& text, const std::string& file) {
  return nodeOf(SceneParser::parse(text, file, resolveInclude));
}

Timeline* SceneFile::loadTimelineFromText(const std::string& text, const std::string& file) {
  return timelineOf(SceneParser::parse(text, file, resolveInclude));
}

void SceneFile::clearCache() { cache().files.clear(); }

}  // namespace gv
