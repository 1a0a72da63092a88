/*
 * Pages through the instructions on a single layer, replacing the picture and rewriting the two
 * text lines instead of opening a scene per page. The constructor creates the fixed parts and the
 * empty labels, then calls showPage, which doNext calls again after raising the page number.
 * Paging goes forward only; doBack leaves the whole tutorial from whichever page is showing.
 */
#include "Classes/ZimbleTutorial.h"

#include <json/value.h>

#include <string>
#include <vector>

#include "Classes/ZimbleLanguage.h"
#include "engine/audio/audio_engine.h"
#include "engine/input/menu.h"
#include "engine/input/menu_item.h"
#include "engine/platform/director.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"

namespace {

constexpr const char* kFont = "FrLt DFGirl.ttf";
// The text lines stand on the middle of the 320-point design width.
constexpr float kTextX = 160;

std::string pageText(int page, int line) {
    const std::string key = "tutorial.text." + std::to_string(page) + "." + std::to_string(line);
    return ZimbleLanguage::sharedLanguage()->getText(key.c_str());
}

// The label starts empty because showPage supplies its text. The parent owns it; null means that
// it could not be created, and later users check for that.
eng::LabelTTF* addLine(eng::Node* parent, float y) {
    auto label = eng::LabelTTF::create("", kFont, 20);
    if (!label) return nullptr;
    label->setPosition(kTextX, y);
    parent->addChild(label.get(), 0);
    return label.get();
}

}  // namespace

eng::RefPtr<eng::Scene> ZimbleTutorial::scene() {
    auto scene = eng::Scene::create();
    scene->addChild(eng::RefPtr<ZimbleTutorial>::adopt(new ZimbleTutorial()).get(), 0, 0);
    return scene;
}

ZimbleTutorial::ZimbleTutorial() {
    const eng::Size design = eng::Director::shared().winSize();
    const float cx = design.width / 2;
    const float cy = design.height / 2;
    if (auto background = eng::Sprite::create("tutorial/tutorial_background.png")) {
        background->setPosition(cx, cy);
        addChild(background.get(), -98);
    }

    std::vector<eng::MenuItem*> items;
    auto back =
        eng::MenuItemImage::create("tutorial/tutorial_back1.png", "tutorial/tutorial_back2.png",
                                   [this](eng::Node*) { doBack(); });
    if (back) {
        back->setPosition(cx - 103, cy - 165);
        items.push_back(back.get());
    }
    auto next =
        eng::MenuItemImage::create("tutorial/tutorial_next1.png", "tutorial/tutorial_next2.png",
                                   [this](eng::Node*) { doNext(); });
    if (next) {
        // Kept so that doNext can hide the button on the last page; it stays null when the
        // pictures are missing.
        nextButton = next.get();
        next->setPosition(cx + 103, cy - 165);
        items.push_back(next.get());
    }
    auto menu = eng::Menu::createWithArray(items);
    tutorialMenu = menu.get();
    menu->setPosition(0, 0);
    addChild(menu.get(), 99);

    // Both labels must exist before showPage runs below, or the first page would appear without
    // its text.
    textLabel1 = addLine(this, cy - 100);
    textLabel2 = addLine(this, cy - 130);
    page = 1;
    showPage();
}

void ZimbleTutorial::showPage() {
    const eng::Size design = eng::Director::shared().winSize();
    if (pageSprite) pageSprite->removeFromParentAndCleanup(true);
    // Cleared before the next picture is tried: if that one fails to load, no pointer to the
    // removed sprite is left behind.
    pageSprite = nullptr;
    pagePicture = "tutorial/tutorial_" + std::to_string(page) + ".png";
    if (auto picture = eng::Sprite::create(pagePicture)) {
        pageSprite = picture.get();
        picture->setPosition(design.width / 2, design.height / 2 + 30);
        addChild(picture.get(), -98);
    }
    if (textLabel1) textLabel1->setString(pageText(page, 1));
    if (textLabel2) textLabel2->setString(pageText(page, 2));
}

void ZimbleTutorial::doNext() {
    // Stops at the last page even if the button is still there to be pressed; three steps lead
    // from page 1 to page 4.
    if (page >= kPageCount) return;
    page += 1;
    showPage();
    eng::AudioEngine::shared().playEffect("sound/click.mp3");
    if (page == kPageCount && nextButton) nextButton->setVisible(false);
}

void ZimbleTutorial::doBack() {
    if (leaving) return;
    leaving = true;
    eng::AudioEngine::shared().playEffect("sound/click.mp3");
    eng::Director::shared().popScene();
}

void ZimbleTutorial::dumpFields(Json::Value& out) const {
    ZimbleRankLayer::dumpFields(out);
    out["page"] = page;
    out["picture"] = pagePicture;
    // Also false when the button was never created, not just when it is hidden on the last page.
    out["nextVisible"] = nextButton && nextButton->isVisible();
    out["text1"] = textLabel1 ? textLabel1->string() : "";
    out["text2"] = textLabel2 ? textLabel2->string() : "";
    out["leaving"] = leaving;
}
