#include "Classes/ZimbleRankLayer.h"

#include "Classes/ZimbleLanguage.h"
#include "engine/base/log.h"
#include "engine/input/menu.h"
#include "engine/input/menu_item.h"
#include "engine/platform/director.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/sprite.h"
#include "jni/ZimbleJni.h"

ZimbleRankLayer::ZimbleRankLayer() {
    quitBoard = nullptr;
    quitMenu = nullptr;
    quitLabel = nullptr;
    setKeypadEnabled(true);
}

void ZimbleRankLayer::keyBackClicked() {
    eng::log("Back button clicked");
    // A second press rebuilds the confirmation rather than closing it. Any part counts as
    // shown, so a confirmation with a missing picture is still replaced, not doubled.
    if (quitBoard || quitMenu || quitLabel) clearMenu();
    eng::Size design = eng::Director::shared().winSize();
    float w = design.width;
    float h = design.height;
    // At 99, or above any panel the layer shows higher up (a pause panel stands at 999): the
    // question's buttons take the taps first, so they must be where the player sees them.
    int z = 99;
    for (const auto& child : children()) {
        if (child->zOrder() > 99 && child->zOrder() >= z) z = child->zOrder() + 1;
    }

    auto board = eng::Sprite::create("option/option_confirm.png");
    if (board) {
        quitBoard = board.get();
        quitBoard->setPosition(w * 0.5f, h * 0.5f);
        addChild(quitBoard, z);
    }
    auto yes = eng::MenuItemImage::create("option/option_yes1.png", "option/option_yes2.png",
                                          [this](eng::Node*) { quitGame(); });
    auto no = eng::MenuItemImage::create("option/option_no1.png", "option/option_no2.png",
                                         [this](eng::Node*) { clearMenu(); });
    std::vector<eng::MenuItem*> items;
    if (yes) {
        yes->setPosition(w * 0.5f + 35, h * 0.5f - 20);
        items.push_back(yes.get());
    }
    if (no) {
        no->setPosition(w * 0.5f - 35, h * 0.5f - 20);
        items.push_back(no.get());
    }
    auto menu = eng::Menu::createWithArray(items);
    quitMenu = menu.get();
    quitMenu->setPosition(0, 0);
    // While the question is up the keys answer it, not the screen under it.
    quitMenu->setKeyModal(true);
    addChild(quitMenu, z);
    auto label = eng::LabelTTF::create(
        ZimbleLanguage::sharedLanguage()->getText("common.quit.text"), "FrLt DFGirl.ttf", 16);
    if (label) {
        quitLabel = label.get();
        quitLabel->setPosition(w * 0.5f, h * 0.5f + 20);
        addChild(quitLabel, z);
    }
    showFullAds("gameexit");
}

void ZimbleRankLayer::quitGame() {
    eng::Director::shared().end();
    finish();
}

void ZimbleRankLayer::clearMenu() {
    if (quitBoard) quitBoard->removeFromParentAndCleanup(true);
    if (quitMenu) quitMenu->removeFromParentAndCleanup(true);
    if (quitLabel) quitLabel->removeFromParentAndCleanup(true);
    quitBoard = nullptr;
    quitMenu = nullptr;
    quitLabel = nullptr;
}

void ZimbleRankLayer::setRank() {}

void ZimbleRankLayer::dumpFields(Json::Value& out) const {
    out["quitBoard"] = quitBoard != nullptr;
    out["quitMenu"] = quitMenu != nullptr;
    out["quitLabel"] = quitLabel != nullptr;
}
