/*
 * Builds a JSON picture of the running program and writes it to a file. writeDump calls dumpState,
 * which gathers the director's counters, the scene tree through the recursive dumpNode, audio, log
 * lines, platform calls, menu focus and textures, and last the sections that other code has
 * registered. A section appears only in dumps made after its registration.
 */
#include "desktop/scene_dump.h"

#include <json/writer.h>

#include <fstream>
#include <map>

#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/input/menu_focus.h"
#include "engine/input/menu_item.h"
#include "engine/platform/director.h"
#include "engine/platform/platform_calls.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"

namespace {

Json::Value pair(float a, float b) {
    Json::Value v(Json::arrayValue);
    v.append(a);
    v.append(b);
    return v;
}

// A function-local static, because game_app.cpp registers its section during static
// initialisation, when a file-level map might not be constructed yet.
std::map<std::string, std::function<Json::Value()>>& sections() {
    static std::map<std::string, std::function<Json::Value()>> registered;
    return registered;
}

}  // namespace

void registerDumpSection(const std::string& name, std::function<Json::Value()> section) {
    // A repeated name replaces the earlier section, so registering twice leaves one entry. An
    // empty function is dropped, since calling it in dumpState would throw.
    if (section) sections()[name] = std::move(section);
}

// Walks the tree depth first. A null node, as when no scene is running, becomes JSON null.
Json::Value dumpNode(const eng::Node* node) {
    if (!node) return Json::Value(Json::nullValue);
    Json::Value out(Json::objectValue);
    out["class"] = node->className();
    out["tag"] = node->tag();
    out["z"] = node->zOrder();
    out["x"] = node->position().x;
    out["y"] = node->position().y;
    out["anchor"] = pair(node->anchorPoint().x, node->anchorPoint().y);
    out["scaleX"] = node->scaleX();
    out["scaleY"] = node->scaleY();
    out["rotation"] = node->rotation();
    out["visible"] = node->isVisible();
    out["opacity"] = node->opacity();
    // The class's own state (sprites' frame, labels' text, the game's fields).
    node->dumpFields(out);
    // Added after dumpFields, so this key holds the child list even if a class wrote one of its
    // own. A leaf gets an empty array, not null.
    Json::Value children(Json::arrayValue);
    for (const auto& child : node->children()) children.append(dumpNode(child.get()));
    out["children"] = children;
    return out;
}

Json::Value dumpKeys() {
    Json::Value out(Json::objectValue);
    bool modal = false;
    std::vector<eng::MenuItem*> chain = eng::MenuFocus::chain(&modal);
    out["buttons"] = Json::UInt64(chain.size());
    out["modal"] = modal;
    Json::Value focus(Json::nullValue);
    if (eng::MenuItem* item = eng::MenuFocus::shared().focusedItem()) {
        // The button as the player sees it: where it stands and its picture.
        focus = Json::Value(Json::objectValue);
        focus["x"] = item->position().x;
        focus["y"] = item->position().y;
        // Stays -1 when the focused item is not in the chain; otherwise the loop stores its
        // position, 0 for the first.
        focus["index"] = -1;
        for (size_t i = 0; i < chain.size(); ++i)
            if (chain[i] == item) focus["index"] = Json::UInt64(i);
        if (auto* sprite = dynamic_cast<eng::MenuItemSprite*>(item)) {
            Json::Value look;
            if (sprite->normalImage()) sprite->normalImage()->dumpFields(look);
            // Prefers the frame name, then the texture, then an empty string. Without a normal
            // image `look` is still null, and get returns the default.
            focus["image"] = look.get("frame", look.get("texture", ""));
        }
    }
    out["focus"] = focus;
    return out;
}

Json::Value dumpTextures() {
    Json::Value out(Json::objectValue);
    Json::Value pictures(Json::arrayValue);
    const std::string& root = eng::FileUtils::shared().resourceRoot();
    size_t total = 0;
    for (const auto& use : eng::TextureCache::shared().uses()) {
        Json::Value p(Json::objectValue);
        std::string path = use.path;
        // With the root /opt/res, /opt/res/a.png becomes /a.png here and a.png once the slashes
        // go, so dumps can be compared between resource folders.
        if (!root.empty() && path.compare(0, root.size(), root) == 0) path.erase(0, root.size());
        while (!path.empty() && path.front() == '/') path.erase(0, 1);
        p["path"] = path;
        p["width"] = use.width;
        p["height"] = use.height;
        p["decoded"] = use.decoded;
        p["bytes"] = Json::UInt64(use.pixelBytes);
        p["tableBytes"] = Json::UInt64(use.tableBytes);
        p["holders"] = use.holders;
        total += use.pixelBytes + use.tableBytes;
        pictures.append(p);
    }
    out["bytes"] = Json::UInt64(total);
    out["pictures"] = pictures;
    return out;
}

Json::Value dumpState() {
    eng::Director& director = eng::Director::shared();
    Json::Value out(Json::objectValue);
    out["frame"] = Json::UInt64(director.totalFrames());
    out["time"] = director.totalTime();
    out["stack"] = director.sceneStackDepth();
    out["scene"] = dumpNode(director.runningScene());
    Json::Value audio = eng::AudioEngine::shared().state();
    audio["effects"] = eng::AudioEngine::shared().takePlayedEffects();
    out["audio"] = audio;
    Json::Value log(Json::arrayValue);
    for (const std::string& line : eng::takeLogLines()) log.append(line);
    out["log"] = log;
    out["platform"] = eng::takePlatformCalls();
    out["keys"] = dumpKeys();
    out["textures"] = dumpTextures();
    // Comes last, in name order because the map is sorted. A section named like a key above, such
    // as log, would replace that value.
    for (const auto& [name, section] : sections()) out[name] = section();
    return out;
}

bool writeDump(const std::string& path, std::string& error) {
    Json::Value state = dumpState();
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    std::string text = Json::writeString(builder, state) + "\n";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The flush forces buffered text out, so a failure such as a full disk shows before success is
    // reported. Opening has already emptied an existing file by then.
    if (!out || !(out << text) || !out.flush()) {
        error = "cannot write dump file '" + path + "'";
        return false;
    }
    return true;
}
