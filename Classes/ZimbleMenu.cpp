/*
 * Builds the main menu in its constructor and turns button taps into scene changes, pages opened
 * through the platform, or an options panel laid over the menu. Starting a game replaces the
 * scene, while the story and the tutorial are pushed, so the menu stays beneath them and enters
 * again afterwards. Coins and ranks live in the shared ZimbleUser; updateCoin() and setRank() copy
 * them to the labels again after a change. The item shop is a child that points back to this menu,
 * and each balloon keeps swinging through an action that starts the next one.
 */
#include "Classes/ZimbleMenu.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Classes/ZimbleItem.h"
#include "Classes/ZimbleLanguage.h"
#include "Classes/ZimbleOption.h"
#include "Classes/ZimbleRandom.h"
#include "Classes/ZimbleScene.h"
#include "Classes/ZimbleSettings.h"
#include "Classes/ZimbleStory.h"
#include "Classes/ZimbleTutorial.h"
#include "Classes/ZimbleUser.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/input/menu.h"
#include "engine/input/menu_item.h"
#include "engine/platform/director.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "jni/ZimbleJni.h"

namespace {

constexpr const char* kFont = "FrLt DFGirl.ttf";
// The rank labels stand in the gap between a mode button and the link button below it.
constexpr float kRankDrop = 83;
constexpr float kRankFontSize = 12;
// Dark enough to read on the light sky behind the buttons.
constexpr eng::Color3B kRankColour{110, 40, 130};

void click() { eng::AudioEngine::shared().playEffect("sound/click.mp3"); }

}  // namespace

eng::RefPtr<eng::Scene> ZimbleMenu::scene() {
    auto scene = eng::Scene::create();
    auto menu = eng::RefPtr<ZimbleMenu>::adopt(new ZimbleMenu());
    scene->addChild(menu, 0, 0);
    return scene;
}

ZimbleMenu::ZimbleMenu() {
    const eng::Size design = eng::Director::shared().winSize();
    // Most positions below are offsets from the centre of the design size, so the layout stays
    // centred when that size changes.
    const float cx = design.width / 2;
    const float cy = design.height / 2;

    if (auto background = eng::Sprite::create("menu/menu_background.png")) {
        background->setPosition(cx, cy);
        addChild(background, -999);
    }
    if (auto panel = eng::Sprite::create("item/item_background.png")) {
        panel->setPosition(cx, cy + 81);
        addChild(panel, 1);
    }
    if (auto title = eng::Sprite::create("menu/menu_title.png")) {
        // Hangs the title 10 units under the top edge whatever its picture's height: in a design
        // 480 high, a title 100 high gets its centre at 480 - 50 - 10 = 420.
        title->setPosition(cx, design.height - title->contentSize().height / 2 - 10);
        addChild(title, 0);
    }
    addBalloon("menu/menu_ballon1.png", {cx - 132, cy - 120}, {0.5f, 0});
    addBalloon("menu/menu_ballon2.png", {cx - 141, cy - 120}, {0, 0});
    addBalloon("menu/menu_ballon3.png", {cx - 130, cy - 114}, {0.1f, 0.1f});

    struct Button {
        const char* normal;
        const char* pressed;
        void (ZimbleMenu::*handler)();
        eng::Vec2 position;
    };
    const eng::Vec2 classicAt(cx - 80, cy - 50), blitzAt(cx + 80, cy - 50);
    const eng::Vec2 moreAt(cx - 80, cy - 115), likeAt(cx + 80, cy - 115);
    const float iconY = cy - 167;
    // One row per button, so a new button needs just a row and a handler. The two link buttons
    // share one picture pair and are told apart by their labels. The four icons stand 70 apart
    // around the centre, at -105, -35, 35 and 105.
    const Button buttons[] = {
        {"menu/menu_button1_1.png", "menu/menu_button1_2.png", &ZimbleMenu::doClassic, classicAt},
        {"menu/menu_button2_1.png", "menu/menu_button2_2.png", &ZimbleMenu::doBlitz, blitzAt},
        {"menu/menu_button4_1.png", "menu/menu_button4_2.png", &ZimbleMenu::doMoreGame, moreAt},
        {"menu/menu_button4_1.png", "menu/menu_button4_2.png", &ZimbleMenu::doLikeUs, likeAt},
        {"common/common_option1.png",
         "common/common_option2.png",
         &ZimbleMenu::doOption,
         {cx - 1.5f * 70, iconY}},
        {"common/common_facebook1.png",
         "common/common_facebook2.png",
         &ZimbleMenu::doFacebook,
         {cx - 0.5f * 70, iconY}},
        {"common/common_weibo1.png",
         "common/common_weibo2.png",
         &ZimbleMenu::doWeibo,
         {cx + 0.5f * 70, iconY}},
        {"common/common_tutorial1.png",
         "common/common_tutorial2.png",
         &ZimbleMenu::doTutorial,
         {cx + 1.5f * 70, iconY}},
    };
    // Holds a reference to each item until the menu has been built; `items` carries bare pointers,
    // which would otherwise outlive the `item` variable of their loop pass.
    std::vector<eng::RefPtr<eng::MenuItemImage>> made;
    std::vector<eng::MenuItem*> items;
    for (const Button& b : buttons) {
        // The handler is copied into the callback because `b` refers to a local table that is gone
        // once the constructor returns.
        auto item = eng::MenuItemImage::create(b.normal, b.pressed,
                                               [this, h = b.handler](eng::Node*) { (this->*h)(); });
        // A button whose pictures fail to load is left out and the others are still made. Its
        // label, added further down, appears all the same.
        if (!item) continue;
        item->setAnchorPoint({0.5f, 0.5f});
        item->setPosition(b.position);
        // ZimbleOption reads this item's position to stand its column above the button. It stays
        // null when the button could not be made, and the panel then falls back to the same
        // coordinates.
        if (b.handler == &ZimbleMenu::doOption) optionItem = item.get();
        items.push_back(item.get());
        made.push_back(item);
    }
    auto menu = eng::Menu::createWithArray(items);
    menu->setPosition(0, 0);
    addChild(menu, 0);

    // The labels are children of this layer, not of the buttons, so they share the buttons'
    // position variables and need a z above the menu's 0 to be seen over them.
    addButtonLabel("menu.classic.text", classicAt, {0.5f, 0.45f}, 1);
    addButtonLabel("menu.oven.text", blitzAt, {0.5f, 0.45f}, 1);
    addButtonLabel("menu.moregame.text", moreAt, {0.5f, 0.45f}, 1);
    addButtonLabel("menu.like.text", likeAt, {0.45f, 0.45f}, 3);

    auto coins = eng::LabelTTF::create(std::to_string(ZimbleUser::sharedUser()->coin), kFont, 20);
    coinLabel = coins.get();
    // Anchored at its right edge, so the number grows to the left: going from 95 to 1200 coins
    // leaves the last digit at cx + 78.
    coinLabel->setAnchorPoint({1, 0.5f});
    coinLabel->setPosition(cx + 78, cy + 150);
    addChild(coinLabel, 99);
    auto caption = eng::LabelTTF::create(
        ZimbleLanguage::sharedLanguage()->getText("menu.item.text"), kFont, 18);
    caption->setPosition(cx - 85, cy + 150);
    addChild(caption, 2);
    if (auto coinIcon = eng::Sprite::create("item/item_coin.png")) {
        coinIcon->setPosition(cx - 27, cy + 150);
        addChild(coinIcon, 2);
    }

    ZimbleUser* user = ZimbleUser::sharedUser();
    // Either pointer may stay null here, when the profile has no rank yet; setRank() adds the
    // label later.
    classicRankLabel = addRankLabel(user->mode1Rank, classicAt.x);
    blitzRankLabel = addRankLabel(user->mode2Rank, blitzAt.x);

    showItem();
}

void ZimbleMenu::addButtonLabel(const char* key, eng::Vec2 position, eng::Vec2 anchor, int z) {
    auto label = eng::LabelTTF::create(ZimbleLanguage::sharedLanguage()->getText(key), kFont, 20);
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    addChild(label, z);
}

void ZimbleMenu::addBalloon(const char* file, eng::Vec2 position, eng::Vec2 anchor) {
    auto balloon = eng::Sprite::create(file);
    if (!balloon) return;
    balloon->setAnchorPoint(anchor);
    balloon->setPosition(position);
    // z -1 puts the balloons behind the title and buttons at 0 and in front of the background at
    // -999.
    addChild(balloon, -1);
    const float wait = static_cast<float>(ZimbleRandom::below(3));
    balloon->runAction(eng::Sequence::create({
        eng::DelayTime::create(wait),
        eng::CallFuncN::create([this](eng::Node* node) { ballonMovement(node); }),
    }));
}

void ZimbleMenu::ballonMovement(eng::Node* node) {
    if (!node) return;
    // The second turn undoes the first, so a balloon ends each swing at the angle it began with
    // and does not drift however long the menu is open. Draws of 4 and 7, for example, give 0.3 s
    // out, 0.4 s rest, 0.3 s back and 0.7 s rest. The closing callback then queues a fresh swing
    // with new draws; a plain repeat would reuse the old ones.
    const float turn = ZimbleRandom::next() % 2 == 1 ? 3.0f : -3.0f;
    const float firstWait = static_cast<float>(ZimbleRandom::below(10)) * 0.1f;
    const float secondWait = static_cast<float>(ZimbleRandom::below(10)) * 0.1f;
    node->runAction(eng::Sequence::create({
        eng::RotateBy::create(0.3f, turn),
        eng::DelayTime::create(firstWait),
        eng::RotateBy::create(0.3f, -turn),
        eng::DelayTime::create(secondWait),
        eng::CallFuncN::create([this](eng::Node* n) { ballonMovement(n); }),
    }));
}

std::string ZimbleMenu::rankText(int rank) {
    const std::string caption = ZimbleLanguage::sharedLanguage()->getText("menu.rank.text");
    // Appended rather than "#" + text: GCC 12 warns falsely (-Wrestrict) on that form.
    std::string number(1, '#');
    number += std::to_string(rank);
    // With the caption "Rank", rank 7 gives "Rank #7"; when the language file has no such text the
    // result is "#7", without a leading space.
    return caption.empty() ? number : caption + " " + number;
}

eng::LabelTTF* ZimbleMenu::addRankLabel(int rank, float centreX) {
    // Zero and below mean that no rank is known. Callers store the null, and setRank() takes it as
    // a sign that a label is still to be made.
    if (rank <= 0) return nullptr;
    const float cy = eng::Director::shared().winSize().height / 2;
    auto label = eng::LabelTTF::create(rankText(rank), kFont, kRankFontSize);
    label->setColor(kRankColour);
    // The mode buttons are centred 50 below the middle and the link buttons 115 below, so a drop
    // of 83 lies about half way between them.
    label->setPosition(centreX, cy - kRankDrop);
    addChild(label, 1);
    // The layer's child list keeps the label alive after the local reference goes; the caller gets
    // a bare pointer that is good while the label remains a child.
    return label.get();
}

void ZimbleMenu::onEnter() {
    ZimbleRankLayer::onEnter();
    eng::AudioEngine::shared().playBackgroundMusic("sound/opening.mp3", true);
    // Only the menu's first appearance offers the story: coming back from the tutorial or the
    // story itself does not.
    if (!enteredOnce_) {
        // Set whether or not the story is due, and before it is pushed, so the second entry, when
        // the story pops, finds the flag already true.
        enteredOnce_ = true;
        if (!ZimbleUser::sharedUser()->watchedStory) pushStory();
    }
}

void ZimbleMenu::onExit() {
    ZimbleRankLayer::onExit();
    eng::AudioEngine::shared().stopBackgroundMusic();
}

void ZimbleMenu::doClassic() {
    click();
    eng::log("Start Game");
    // Replaced rather than pushed, so this menu is not kept beneath the running game.
    eng::Director::shared().replaceScene(ZimbleScene::sceneWithGameMode(ModeClassic));
}

void ZimbleMenu::doBlitz() {
    click();
    eng::log("Start Game");
    eng::Director::shared().replaceScene(ZimbleScene::sceneWithGameMode(ModeBlitz));
}

std::string ZimbleMenu::moreGamesPage(const char* host, const char* tag) {
    // Both parts go in as they are, without escaping, so `tag` must already be fit for a URL. The
    // page language is fixed to English, whatever language the game shows.
    return std::string(host) + "/android?language=en&tag=" + tag;
}

bool ZimbleMenu::storePage(const char* host, const char* package, std::string& url) {
    char buffer[512];
    const int n =
        std::snprintf(buffer, sizeof buffer, "%s/store/apps/details?id=%s", host, package);
    // snprintf returns the length the whole text needs, without its terminator: 511 fits, 512
    // means the text was cut. The fixed middle takes 23 characters, which leaves 488 for host and
    // package together. A cut address would name another page, so it is dropped.
    if (n < 0 || static_cast<size_t>(n) >= sizeof buffer) {
        eng::logWarning("The store page's address is longer than %zu bytes; not opened",
                        sizeof buffer - 1);
        url.clear();
        return false;
    }
    url.assign(buffer, static_cast<size_t>(n));
    return true;
}

void ZimbleMenu::doMoreGame() {
    click();
    const std::string url =
        moreGamesPage(ZimbleSettings::kMoreGamesHost, ZimbleSettings::kMoreGamesTag);
    openURLJNI(url.c_str());
}

void ZimbleMenu::doLikeUs() {
    click();
    std::string url;
    if (storePage(ZimbleSettings::kStoreHost, ZimbleSettings::kPackageId, url)) {
        openURLJNI(url.c_str());
    }
}

void ZimbleMenu::doFacebook() {
    click();
    openURLJNI(ZimbleSettings::kFacebookUrl);
}

void ZimbleMenu::doWeibo() {
    click();
    openURLJNI(ZimbleSettings::kWeiboUrl);
}

void ZimbleMenu::doOption() {
    click();
    // A non-null pointer means that the panel is open. The removal may destroy the panel, so the
    // pointer is cleared at once; code that removes the panel in any other way must clear it too,
    // or the next tap would use a dead object.
    if (optionLayer) {
        optionLayer->removeFromParentAndCleanup(true);
        optionLayer = nullptr;
        return;
    }
    // The panel reads optionItem through the owner pointer while it is being constructed, so the
    // menu's buttons must exist by then.
    auto panel = eng::RefPtr<ZimbleOption>::adopt(new ZimbleOption(OptionMenu, this));
    optionLayer = panel.get();
    addChild(optionLayer, 999);
}

void ZimbleMenu::doTutorial() {
    click();
    eng::Director::shared().pushScene(ZimbleTutorial::scene());
}

void ZimbleMenu::doRanking() {
    click();
    showLeaderboards(-1);
}

void ZimbleMenu::doAchievement() {
    click();
    showAchievements();
}

void ZimbleMenu::doStory() {
    click();
    pushStory();
}

void ZimbleMenu::pushStory() { eng::Director::shared().pushScene(ZimbleStory::scene(StoryMain)); }

void ZimbleMenu::showItem() {
    eng::log("Show Item clicked");
    auto panel = ZimbleItem::scene();
    itemPanel = panel.get();
    addChild(itemPanel, 99);
    // The panel is a scene node and the shop is its child with tag 0, hence the lookup. The owner
    // is set after the shop has been constructed, so the shop's constructor cannot rely on it.
    if (auto* shop = dynamic_cast<ZimbleItem*>(itemPanel->getChildByTag(0))) shop->owner = this;
}

void ZimbleMenu::updateCoin() {
    if (coinLabel) coinLabel->setString(std::to_string(ZimbleUser::sharedUser()->coin));
}

void ZimbleMenu::setRank() {
    eng::log("Calling Zimble Menu setRank");
    ZimbleUser* user = ZimbleUser::sharedUser();
    const float cx = eng::Director::shared().winSize().width / 2;
    struct Rank {
        // A reference to the member pointer, so that a label made in the loop is stored in the
        // menu itself. With a plain pointer the member would stay null and the next call would lay
        // a second label over the first.
        eng::LabelTTF*& label;
        int rank;
        float x;
    };
    for (Rank r : {Rank{classicRankLabel, user->mode1Rank, cx - 80},
                   Rank{blitzRankLabel, user->mode2Rank, cx + 80}}) {
        // A label is hidden rather than removed when its rank is lost. For ranks 0, 12, 0, 5 in
        // turn: no label, a new one with "#12", the same one hidden, then the same one shown with
        // "#5".
        if (r.label) {
            r.label->setString(rankText(r.rank));
            r.label->setVisible(r.rank > 0);
        } else {
            r.label = addRankLabel(r.rank, r.x);
        }
    }
}

void ZimbleMenu::dumpFields(Json::Value& out) const {
    ZimbleRankLayer::dumpFields(out);
    out["optionLayer"] = optionLayer != nullptr;
    out["optionItem"] = optionItem != nullptr;
    // A missing label is written as null, which keeps it apart from a label whose text is empty.
    auto text = [](const eng::LabelTTF* label) {
        return label ? Json::Value(label->string()) : Json::Value(Json::nullValue);
    };
    out["classicRankLabel"] = text(classicRankLabel);
    out["blitzRankLabel"] = text(blitzRankLabel);
    out["coinLabel"] = text(coinLabel);
    out["itemPanel"] = itemPanel != nullptr;
    out["enteredOnce"] = enteredOnce_;
    Json::Value profile;
    dumpProfileFields(profile);
    out["profile"] = profile;
}
