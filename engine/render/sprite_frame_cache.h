#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/render/sprite_frame.h"

namespace eng {

// Named sprite frames, loaded from sheet descriptions (XML property lists, format 2: a
// `frames` dictionary of name -> {frame, offset, rotated, sourceColorRect, sourceSize} and a
// `metadata` dictionary naming the texture relative to the sheet's folder).
class SpriteFrameCache {
  public:
    static SpriteFrameCache& shared();

    // Loads every frame of the sheet and its texture. False (and a log line) when the sheet or
    // its texture is missing or malformed; frames lying outside the texture are skipped with a
    // log line. Loading a sheet twice is a no-op that returns true.
    bool addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // The frame, or null and a log line when no loaded sheet holds it.
    SpriteFrame* spriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const { return frames_.count(name) != 0; }
    // Every frame name, sorted.
    std::vector<std::string> frameNames() const;
    void removeAll();

  private:
    SpriteFrameCache() = default;
    std::map<std::string, RefPtr<SpriteFrame>> frames_;
    std::vector<std::string> loadedSheets_;
};

}  // namespace eng
