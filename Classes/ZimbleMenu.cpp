#include "Classes/ZimbleMenu.h"

#include <string>

#include "Classes/ZimbleLanguage.h"
#include "Classes/ZimbleScene.h"
#include "Classes/ZimbleUser.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/input/menu.h"
#include "engine/input/menu_item.h"
#include "engine/platform/director.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"

eng::RefPtr<eng::Scene> ZimbleMenu::scene() {
    auto scene = eng::Scene::create();
    auto menu = eng::RefPtr<ZimbleMenu>::adopt(new ZimbleMenu());
    scene->addChild(menu, 0, 0);
    return scene;
}

ZimbleMenu::ZimbleMenu() {
    eng::Size design = eng::Director::shared().winSize();
    float w = design.width;
    float h = design.height;

    auto background = eng::Sprite::create("menu/menu_background.png");
    if (background) {
        background->setPosition(w / 2, h / 2);
        addChild(background, -999);
    }
    auto title = eng::Sprite::create("menu/menu_title.png");
    if (title) {
        title->setPosition(w / 2, h - title->contentSize().height / 2 - 10);
        addChild(title, 0);
    }

    eng::Vec2 classicAt(w / 2 - 80, h / 2 - 50);
    eng::Vec2 blitzAt(w / 2 + 80, h / 2 - 50);
    auto classic = eng::MenuItemImage::create("menu/menu_button1_1.png", "menu/menu_button1_2.png",
                                              [this](eng::Node*) { doClassic(); });
    auto blitz = eng::MenuItemImage::create("menu/menu_button2_1.png", "menu/menu_button2_2.png",
                                            [this](eng::Node*) { doBlitz(); });
    std::vector<eng::MenuItem*> items;
    if (classic) {
        classic->setAnchorPoint({0.5f, 0.5f});
        classic->setPosition(classicAt);
        items.push_back(classic.get());
    }
    if (blitz) {
        blitz->setAnchorPoint({0.5f, 0.5f});
        blitz->setPosition(blitzAt);
        items.push_back(blitz.get());
    }
    auto menu = eng::Menu::createWithArray(items);
    menu->setPosition(0, 0);
    addChild(menu, 0);
    addModeLabel("menu.classic.text", classicAt);
    addModeLabel("menu.oven.text", blitzAt);
}

void ZimbleMenu::addModeLabel(const char* key, eng::Vec2 position) {
    auto label = eng::LabelTTF::create(ZimbleLanguage::sharedLanguage()->getText(key),
                                       "FrLt DFGirl.ttf", 20);
    if (!label) return;
    label->setAnchorPoint({0.5f, 0.45f});
    label->setPosition(position);
    addChild(label, 1);
}

void ZimbleMenu::onEnter() {
    ZimbleRankLayer::onEnter();
    eng::AudioEngine::shared().playBackgroundMusic("sound/opening.mp3", true);
}

void ZimbleMenu::onExit() {
    ZimbleRankLayer::onExit();
    eng::AudioEngine::shared().stopBackgroundMusic();
}

void ZimbleMenu::doClassic() {
    eng::AudioEngine::shared().playEffect("sound/click.mp3");
    eng::log("Start Game");
    eng::Director::shared().replaceScene(ZimbleScene::sceneWithGameMode(ModeClassic));
}

void ZimbleMenu::doBlitz() {
    eng::AudioEngine::shared().playEffect("sound/click.mp3");
    eng::log("Start Game");
    eng::Director::shared().replaceScene(ZimbleScene::sceneWithGameMode(ModeBlitz));
}

void ZimbleMenu::setRank() {
    eng::log("Calling Zimble Menu setRank");
    ZimbleUser* user = ZimbleUser::sharedUser();
    if (classicRankLabel) classicRankLabel->setString(std::to_string(user->mode1Rank));
    if (blitzRankLabel) blitzRankLabel->setString(std::to_string(user->mode2Rank));
}

void ZimbleMenu::dumpFields(Json::Value& out) const {
    ZimbleRankLayer::dumpFields(out);
    out["optionLayer"] = optionLayer != nullptr;
    out["optionItem"] = optionItem != nullptr;
    out["classicRankLabel"] = classicRankLabel != nullptr;
    out["blitzRankLabel"] = blitzRankLabel != nullptr;
    out["coinLabel"] = coinLabel != nullptr;
    out["itemPanel"] = itemPanel != nullptr;
    Json::Value profile;
    dumpProfileFields(profile);
    out["profile"] = profile;
}
