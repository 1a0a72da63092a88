#pragma once

#include <string>

#include "Classes/ZimbleRankLayer.h"

namespace eng {
class Scene;
class Sprite;
class Menu;
class MenuItemImage;
class LabelTTF;
}  // namespace eng

// Four pages of how to play, each a picture with two lines of text, paged with next; back
// returns to the screen that pushed the tutorial, in the state it was left in.
class ZimbleTutorial : public ZimbleRankLayer {
  public:
    static constexpr int kPageCount = 4;

    // A new scene holding a new tutorial (page 1) as its child with tag 0; openers push it.
    static eng::RefPtr<eng::Scene> scene();
    ZimbleTutorial();

    void doBack();
    void doNext();

    const char* className() const override { return "ZimbleTutorial"; }
    void dumpFields(Json::Value& out) const override;

    int page = 1;
    eng::Sprite* pageSprite = nullptr;
    eng::Menu* tutorialMenu = nullptr;
    eng::MenuItemImage* nextButton = nullptr;
    eng::LabelTTF* textLabel1 = nullptr;
    eng::LabelTTF* textLabel2 = nullptr;

  protected:
    ~ZimbleTutorial() override = default;

  private:
    // Shows the picture and both text lines of `page`.
    void showPage();
    std::string pagePicture;
    // Set by the first back: a second one before the pop lands would pop the screen beneath.
    bool leaving = false;
};
