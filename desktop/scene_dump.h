#pragma once

#include <json/value.h>

#include <functional>
#include <string>

namespace eng {
class Node;
}

// The observable state of a run, for scripts and tests.

// One node and its subtree: class, tag, z, x, y, anchor, scaleX, scaleY, rotation, visible,
// opacity, children, plus whatever the node's dumpFields() adds.
Json::Value dumpNode(const eng::Node* node);
// The keys' reach: how many buttons the keys reach, whether a modal menu limits them, and the
// focused button (position, picture, place in the chain) or null.
Json::Value dumpKeys();
// The pictures in memory: {bytes (all of them), pictures: [{path (under the resources),
// width, height, decoded, bytes (pixels), tableBytes (visible runs), holders}]}.
Json::Value dumpTextures();
// {frame, time, stack, scene, audio, log, platform, keys, textures}. Takes (and so empties) the log
// sink, the played effects and the recorded platform calls: each dump shows what happened since the
// one before.
Json::Value dumpState();
// Adds (or replaces) a top-level member `name` of every dump, filled by `section` at each dump:
// what the game holds outside the scene tree (the ranking client's requests and replies).
void registerDumpSection(const std::string& name, std::function<Json::Value()> section);
// Writes dumpState() to `path` as indented JSON; false with `error` set on failure.
bool writeDump(const std::string& path, std::string& error);
