#pragma once

#include <string>
#include <vector>

#include "Classes/ZimbleRankLayer.h"
#include "engine/input/keys.h"

namespace eng {
class Scene;
class Sprite;
}  // namespace eng

// Which story to show: the game's own has four panels; any other number shows three panels
// whose pictures carry that number.
enum tagStoryType : int { StoryMain = 1 };

// A comic strip whose panels slide in from alternating sides; any touch that ends on it closes
// it and records in the profile that the story was watched; so does Return or Space (or a
// pad's A) for a player on the keys.
class ZimbleStory : public ZimbleRankLayer, public eng::KeyDelegate {
  public:
    // A new scene holding one story of `type` as its child with tag 0; openers push it.
    static eng::RefPtr<eng::Scene> scene(tagStoryType type);
    explicit ZimbleStory(tagStoryType type);

    void onTouchesEnded(const std::vector<eng::Touch*>& touches) override;
    bool onKey(eng::Key key) override;
    void onEnter() override;
    void onExit() override;

    const char* className() const override { return "ZimbleStory"; }
    void dumpFields(Json::Value& out) const override;

    // The panel added last.
    eng::Sprite* panelSprite = nullptr;

  protected:
    ~ZimbleStory() override = default;

  private:
    // One panel from `fromLeft` or the right at height `y`, moving in after `delay` seconds.
    void addPanel(int type, int number, float y, bool fromLeft, float delay);
    // Click, watched and saved, pop: once.
    void close();
    tagStoryType storyType = StoryMain;
    std::vector<std::string> panelPictures;
    // Set by the first touch that closes the story: several fingers lifting at once pop once.
    bool closing = false;
};
