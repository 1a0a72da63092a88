#pragma once

#include <string>

#include "Classes/ZimbleRankLayer.h"

namespace eng {
class Scene;
class LabelTTF;
class MenuItemImage;
}  // namespace eng
class ZimbleOption;

// The main menu: the first screen, and where a finished game returns. The title with three
// swaying balloons, the two mode buttons, the link buttons, the options and tutorial buttons,
// the item shop with the coin count, and the online ranks once the profile knows them.
class ZimbleMenu : public ZimbleRankLayer {
  public:
    // A new scene holding a new menu as its child with z 0 and tag 0.
    static eng::RefPtr<eng::Scene> scene();
    ZimbleMenu();

    // The opening music plays while the menu is on the stage. When a menu first enters for a
    // profile that has not watched the story, the story is pushed over it.
    void onEnter() override;
    void onExit() override;

    // Start a game of either mode, replacing the menu.
    void doClassic();
    void doBlitz();
    // Links: the more-games catalogue, the store page, the two social pages.
    void doMoreGame();
    void doLikeUs();
    void doFacebook();
    void doWeibo();
    // Opens the options panel over the menu, or closes the open one.
    void doOption();
    // Pushes the tutorial; the menu comes back when it pops.
    void doTutorial();
    // Handlers without a button on this screen: all leaderboards, the achievements, the story.
    void doRanking();
    void doAchievement();
    void doStory();

    // Builds the item shop panel and makes this menu its owner.
    void showItem();
    // Shows the profile's coins.
    void updateCoin();
    // Shows the profile's online ranks: refreshes the rank labels, and adds the label of a
    // rank that has become known since the menu was built.
    void setRank();
    // One swing of a balloon there and back; schedules the next.
    void ballonMovement(eng::Node* node);

    // The text a rank label shows for `rank` (a localised caption and "#<rank>").
    static std::string rankText(int rank);
    // The more-games catalogue's page for this game on `host`.
    static std::string moreGamesPage(const char* host, const char* tag);
    // The store's details page of `package` on `host`, composed in a 512-byte buffer; false
    // (and nothing in `url`) when it does not fit.
    static bool storePage(const char* host, const char* package, std::string& url);

    const char* className() const override { return "ZimbleMenu"; }
    void dumpFields(Json::Value& out) const override;

    ZimbleOption* optionLayer = nullptr;
    eng::MenuItemImage* optionItem = nullptr;
    eng::LabelTTF* classicRankLabel = nullptr;
    eng::LabelTTF* blitzRankLabel = nullptr;
    eng::LabelTTF* coinLabel = nullptr;
    eng::Node* itemPanel = nullptr;

  protected:
    ~ZimbleMenu() override = default;

  private:
    // A button's label centred at `position` with the given anchor and z-order.
    void addButtonLabel(const char* key, eng::Vec2 position, eng::Vec2 anchor, int z);
    // A balloon picture; it starts swinging after a random whole number of seconds.
    void addBalloon(const char* file, eng::Vec2 position, eng::Vec2 anchor);
    // A rank label under the mode button at x `centreX`, or null when the rank is unknown.
    eng::LabelTTF* addRankLabel(int rank, float centreX);
    // Pushes the story of the main strip over the menu.
    void pushStory();

    bool enteredOnce_ = false;
};
