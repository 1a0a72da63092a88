/*
 * Shows the sound options in one of two layouts: a small column above the main menu's options
 * button, or a full panel over a game with resume, restart, home and help. The constructor picks
 * the layout from the type, and `owner` leads back to the layer that opened it. The toggles change
 * the shared ZimbleUser, the audio engine and the button pictures together, then save the profile.
 * Restart and home pass through showConfirm(), whose yes button runs the chosen action and whose
 * no button takes the question away.
 */
#include "Classes/ZimbleOption.h"

#include <json/value.h>

#include <string>
#include <vector>

#include "Classes/ZimbleCommon.h"
#include "Classes/ZimbleLanguage.h"
#include "Classes/ZimbleMenu.h"
#include "Classes/ZimbleScene.h"
#include "Classes/ZimbleSettings.h"
#include "Classes/ZimbleTutorial.h"
#include "Classes/ZimbleUser.h"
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

void click() { eng::AudioEngine::shared().playEffect("sound/click.mp3"); }

// The picture pair of a toggle: "<stem>1.png" / "<stem>2.png", with an "m" before the dot
// while it shows the sound muted.
std::string toggleImage(const char* stem, int which, bool on) {
    // With the stem "option/option_music" and number 1 this gives "option/option_music1.png" when
    // on and "option/option_music1m.png" when muted.
    return std::string(stem) + std::to_string(which) + (on ? "" : "m") + ".png";
}

using Items = std::vector<eng::RefPtr<eng::MenuItem>>;

// Adds a button at `position` to a panel menu's items; a missing picture leaves it out (with
// the engine's log line), so the rest of the panel still works.
void addButton(Items& items, const std::string& normal, const std::string& pressed,
               eng::Vec2 position, std::function<void()> handler) {
    // The handler moves into the item's callback, which drops the node argument that the panel's
    // handlers have no use for.
    auto item = eng::MenuItemImage::create(
        normal, pressed, [handler = std::move(handler)](eng::Node*) { handler(); });
    if (!item) return;
    item->setPosition(position);
    items.push_back(item);
}

// Gives a toggle the look of its new state (both pictures).
void setLook(eng::MenuItemImage* item, const std::string& normal, const std::string& pressed) {
    // The toggle pointer is null when its pictures could not be loaded at set-up; the volume still
    // changes then, without a button to redraw. A new picture that fails to load leaves the old
    // one in place.
    if (!item) return;
    if (auto n = eng::Sprite::create(normal)) item->setNormalImage(n.get());
    if (auto p = eng::Sprite::create(pressed)) item->setSelectedImage(p.get());
}

// The items in one menu at the origin, so that their positions are the panel's.
eng::Menu* addMenu(eng::Node* parent, const Items& items) {
    std::vector<eng::MenuItem*> raw;
    for (const auto& item : items) raw.push_back(item.get());
    auto menu = eng::Menu::createWithArray(raw);
    menu->setPosition(0, 0);
    parent->addChild(menu.get(), 0);
    // The parent keeps the menu alive; the returned pointer is good until the menu is removed from
    // it.
    return menu.get();
}

}  // namespace

eng::RefPtr<eng::Scene> ZimbleOption::scene(tagOptionType type, eng::Layer* owner) {
    auto scene = eng::Scene::create();
    scene->addChild(eng::RefPtr<ZimbleOption>::adopt(new ZimbleOption(type, owner)).get(), 0, 0);
    return scene;
}

ZimbleOption::ZimbleOption(tagOptionType type, eng::Layer* owner) : optionType(type), owner(owner) {
    confirmBoard = nullptr;
    confirmMenu = nullptr;
    confirmLabel = nullptr;
    // Each type other than OptionMenu gets the full panel. `owner` is already set by the
    // initialiser list, which setupMenus0() needs to find the menu's button.
    if (optionType != OptionMenu) {
        setupMenus1();
    } else {
        setupMenus0();
    }
}

eng::RefPtr<eng::MenuItemImage> ZimbleOption::makeMusicItem() {
    // The button starts with the look of the saved profile, where a volume above 0 counts as on.
    // The file name is also kept in musicImage, from which dumpFields() works out the state.
    const bool on = ZimbleUser::sharedUser()->volume > 0;
    musicImage = toggleImage("option/option_music", 1, on);
    return eng::MenuItemImage::create(musicImage, toggleImage("option/option_music", 2, on),
                                      [this](eng::Node*) { doMusicToggle(); });
}

eng::RefPtr<eng::MenuItemImage> ZimbleOption::makeSoundItem() {
    const bool on = ZimbleUser::sharedUser()->sfx > 0;
    soundImage = toggleImage("option/option_sound", 1, on);
    return eng::MenuItemImage::create(soundImage, toggleImage("option/option_sound", 2, on),
                                      [this](eng::Node*) { doSoundToggle(); });
}

void ZimbleOption::setupMenus0() {
    const eng::Size design = eng::Director::shared().winSize();
    // The column stands above the menu's options button; until that button exists, above
    // the place where it goes.
    eng::Vec2 at(design.width / 2 - 105, design.height / 2 - 167);
    // The cast gives null for a missing owner or one of another class, and the fallback stays in
    // force. Its offsets, 105 and 167, repeat those of the options button in ZimbleMenu's
    // constructor (1.5 * 70 and 167), so the two must change together.
    if (auto* menu = dynamic_cast<ZimbleMenu*>(owner); menu && menu->optionItem) {
        at = menu->optionItem->position();
    }
    if (auto background = eng::Sprite::create("menu/menu_option_background.png")) {
        // The point one eighth up from the picture's bottom edge lies on the options button, so
        // most of the background rises above it, behind the buttons at 50, 100 and 150.
        background->setAnchorPoint({0.5f, 0.125f});
        background->setPosition(at);
        addChild(background.get(), -99);
    }
    // Holds references to the buttons until addMenu() has handed them to the menu.
    Items items;
    if (auto music = makeMusicItem()) {
        musicItem = music.get();
        music->setPosition(at.x, at.y + 150);
        items.push_back(music);
    }
    if (auto sound = makeSoundItem()) {
        soundItem = sound.get();
        sound->setPosition(at.x, at.y + 100);
        items.push_back(sound);
    }
    addButton(items, "option/option_support1.png", "option/option_support2.png", {at.x, at.y + 50},
              [this] { doSupport(); });
    addMenu(this, items);
}

void ZimbleOption::setupMenus1() {
    const eng::Size design = eng::Director::shared().winSize();
    const float cx = design.width / 2;
    const float cy = design.height / 2;
    if (auto shade = eng::Sprite::create("option/option_bg.png")) {
        shade->setPosition(cx, cy);
        addChild(shade.get(), -999);
    }
    if (auto panel = eng::Sprite::create("option/option_panel.png")) {
        panel->setPosition(cx, cy);
        addChild(panel.get(), -998);
    }
    // The buttons form two rows. The lower, at cy - 20, has home, restart, music and sound at -78,
    // -28, 28 and 78 from the centre; the upper, at cy + 35, has resume on the left and the
    // tutorial on the right.
    Items items;
    if (auto music = makeMusicItem()) {
        musicItem = music.get();
        music->setPosition(cx + 28, cy - 20);
        items.push_back(music);
    }
    if (auto sound = makeSoundItem()) {
        soundItem = sound.get();
        sound->setPosition(cx + 78, cy - 20);
        items.push_back(sound);
    }
    addButton(items, "option/option_restart1.png", "option/option_restart2.png", {cx - 28, cy - 20},
              [this] { doRestartConfirm(); });
    addButton(items, "option/option_home1.png", "option/option_home2.png", {cx - 78, cy - 20},
              [this] { doMenuConfirm(); });
    addButton(items, "option/option_tutorial1.png", "option/option_tutorial2.png",
              {cx + 78, cy + 35}, [this] { doHelp(); });
    addButton(items, "option/option_resume1.png", "option/option_resume2.png", {cx - 78, cy + 35},
              [this] { doBack(); });
    // Over the paused board the keys move between the panel's buttons only.
    addMenu(this, items)->setKeyModal(true);

    // Registered before its menus enter, so they come first and the panel takes the rest.
    setTouchMode(eng::TouchMode::OneByOne);
    setTouchPriority(-128);
    setSwallowsTouches(true);
    setTouchEnabled(true);
}

// Claiming the touch, together with the swallowing set in setupMenus1(), keeps taps beside the
// buttons from reaching the game behind the panel. The small column over the main menu claims
// none.
bool ZimbleOption::onTouchBegan(eng::Touch*) { return optionType != OptionMenu; }

void ZimbleOption::doMusicToggle() {
    click();
    ZimbleUser* user = ZimbleUser::sharedUser();
    // The earlier level is not remembered: a volume of 0.8 goes to 0 on the first tap and to 0.5
    // on the second.
    const bool on = !(user->volume > 0);
    user->volume = on ? 0.5f : 0.0f;
    // The music keeps playing, only at volume 0.
    eng::AudioEngine::shared().setBackgroundMusicVolume(user->volume);
    musicImage = toggleImage("option/option_music", 1, on);
    setLook(musicItem, musicImage, toggleImage("option/option_music", 2, on));
    // Written after the field has changed, so the file receives the new volume and the choice
    // outlasts the game.
    user->writeFile();
}

void ZimbleOption::doSoundToggle() {
    // The click still sounds at the old volume.
    click();
    ZimbleUser* user = ZimbleUser::sharedUser();
    // Since the click has already been played, the tap that mutes is still heard, while the tap
    // that brings the effects back from 0 is silent.
    const bool on = !(user->sfx > 0);
    user->sfx = on ? 0.5f : 0.0f;
    eng::AudioEngine::shared().setEffectsVolume(user->sfx);
    soundImage = toggleImage("option/option_sound", 1, on);
    setLook(soundItem, soundImage, toggleImage("option/option_sound", 2, on));
    user->writeFile();
}

void ZimbleOption::doSupport() {
    eng::AudioEngine::shared().stopBackgroundMusic();
    click();
    // The mailto: scheme lets the same call that opens web pages start a message in the player's
    // mail app.
    const std::string link = std::string("mailto:") + ZimbleSettings::kSupportAddress;
    openURLJNI(link.c_str());
}

void ZimbleOption::doBack() {
    // The removal may drop the last reference to this panel.
    eng::RefPtr<ZimbleOption> keep(this);
    click();
    // The game is released for the pause type alone; the cast skips an owner that is not a game.
    if (optionType == OptionPause) {
        if (auto* game = dynamic_cast<ZimbleScene*>(owner)) game->frozen = false;
    }
    // A panel that has already left its parent has nothing to be removed from, so a repeated call
    // does no more than click and clear the flag again.
    if (parent()) removeFromParentAndCleanup(true);
}

void ZimbleOption::doHelp() {
    click();
    eng::AudioEngine::shared().stopBackgroundMusic();
    // Pushed over the game, with `frozen` left as it is, so the player comes back to this panel
    // and a game that is still held.
    eng::Director::shared().pushScene(ZimbleTutorial::scene());
}

void ZimbleOption::doMenuConfirm() { showConfirm("menu", &ZimbleOption::doMenu); }

void ZimbleOption::doRestartConfirm() { showConfirm("restart", &ZimbleOption::doRestart); }

// Puts the same question for both actions: `onYes` decides what the yes button runs, while `what`
// is just a name kept for dumpFields().
void ZimbleOption::showConfirm(const char* what, void (ZimbleOption::*onYes)()) {
    // One question at a time: a second request is ignored and the first keeps its action. The menu
    // is made even when the board's picture is missing, so this test still holds then.
    if (confirmBoard || confirmMenu || confirmLabel) return;
    const eng::Size design = eng::Director::shared().winSize();
    const float cx = design.width / 2;
    const float cy = design.height / 2;
    confirmFor = what;
    if (auto board = eng::Sprite::create("option/option_confirm.png")) {
        confirmBoard = board.get();
        board->setPosition(cx, cy);
        addChild(board.get(), 0);
    }
    Items items;
    addButton(items, "option/option_yes1.png", "option/option_yes2.png", {cx + 28, cy - 20},
              [this, onYes] { (this->*onYes)(); });
    addButton(items, "option/option_no1.png", "option/option_no2.png", {cx - 28, cy - 20},
              [this] { clearMenu(); });
    // Added after the panel's own menu, so its buttons take the taps over the ones beneath.
    confirmMenu = addMenu(this, items);
    // The question has the keys until it is answered.
    confirmMenu->setKeyModal(true);
    if (auto label = eng::LabelTTF::create(
            ZimbleLanguage::sharedLanguage()->getText("common.confirm.text"), kFont, 16)) {
        confirmLabel = label.get();
        label->setPosition(cx, cy + 20);
        addChild(label.get(), 0);
    }
}

void ZimbleOption::clearMenu() {
    if (confirmBoard) confirmBoard->removeFromParentAndCleanup(true);
    if (confirmMenu) confirmMenu->removeFromParentAndCleanup(true);
    if (confirmLabel) confirmLabel->removeFromParentAndCleanup(true);
    // The nodes may be gone after their removal, so the bare pointers are cleared; showConfirm()
    // would otherwise refuse to open another question.
    confirmBoard = nullptr;
    confirmMenu = nullptr;
    confirmLabel = nullptr;
    confirmFor.clear();
}

void ZimbleOption::doMenu() {
    eng::AudioEngine::shared().stopBackgroundMusic();
    click();
    // Ends the owner's per-frame update before the change of scene is requested, so that the game
    // being left does not play on in the meantime.
    if (owner) owner->unscheduleUpdate();
    ZimbleCommon::showMenu();
}

void ZimbleOption::doRestart() {
    eng::AudioEngine::shared().stopBackgroundMusic();
    click();
    auto* game = dynamic_cast<ZimbleScene*>(owner);
    // The mode is read from the old game before the restart is asked for. An owner that is missing
    // or is not a game gives a classic game.
    ZimbleCommon::restartGame(game ? game->gameMode : ModeClassic);
}

void ZimbleOption::dumpFields(Json::Value& out) const {
    out["optionType"] = static_cast<int>(optionType);
    out["owner"] = owner ? owner->className() : "";
    Json::Value confirm(Json::objectValue);
    // Goes by the menu, since the board and the label can be missing while the question is open.
    confirm["shown"] = confirmMenu != nullptr;
    confirm["board"] = confirmBoard != nullptr;
    confirm["label"] = confirmLabel != nullptr;
    confirm["for"] = confirmFor;
    out["confirm"] = confirm;
    Json::Value music(Json::objectValue);
    // A muted picture ends in "1m.png" and an unmuted one in "1.png". The digit before the dot
    // keeps a stem that itself ends in "m" from being taken as muted.
    music["on"] = musicImage.find("m.png") == std::string::npos;
    music["image"] = musicImage;
    out["music"] = music;
    Json::Value sound(Json::objectValue);
    sound["on"] = soundImage.find("m.png") == std::string::npos;
    sound["image"] = soundImage;
    out["sound"] = sound;
}
