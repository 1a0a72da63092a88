/*
 * Switches scenes and drives the popups. Both popup functions hand the board an action sequence
 * and return at once, so the drop, the wobble and the ending run later, frame by frame. They
 * differ in that ending: showPopup runs a call-back and leaves the board in place, while
 * popUpAction takes the sprite off its parent.
 */
#include "Classes/ZimbleCommon.h"

#include <ctime>

#include "Classes/ZimbleMenu.h"
#include "Classes/ZimbleScene.h"
#include "engine/actions/actions.h"
#include "engine/platform/director.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"

namespace {

// Stands in for a missing board picture, so that the message still shows and the call-back
// still runs (the game waits for it).
class BlankBoard : public eng::Sprite {
  public:
    static eng::RefPtr<eng::Sprite> create() {
        return eng::RefPtr<eng::Sprite>::adopt(new BlankBoard());
    }
};

// The popup's wobble: six turns that end upright.
eng::RefPtr<eng::FiniteTimeAction> wobble(float perTurn) {
    std::vector<eng::RefPtr<eng::FiniteTimeAction>> turns;
    // The angle passes through 3, -3, 3, -3, 3 and 0 degrees, since each turn is relative to the
    // last.
    for (float degrees : {3.0f, -6.0f, 6.0f, -6.0f, 6.0f, -3.0f}) {
        turns.push_back(eng::RotateBy::create(perTurn, degrees));
    }
    return eng::Sequence::create(std::move(turns));
}

}  // namespace

void ZimbleCommon::restartGame(int mode) {
    eng::Director::shared().replaceScene(
        ZimbleScene::sceneWithGameMode(static_cast<tagGameMode>(mode)));
}

void ZimbleCommon::showMenu() { eng::Director::shared().replaceScene(ZimbleMenu::scene()); }

std::string ZimbleCommon::now(const char* format) {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);  // the reentrant form: the activity's thread saves too
    char buf[128];
    // strftime returns 0 when the result does not fit, which gives an empty string, not a cut one.
    size_t n = std::strftime(buf, sizeof buf, format, &local);
    return std::string(buf, n);
}

eng::Sprite* ZimbleCommon::showPopup(const char* text, int fontSize, eng::Node* parent,
                                     eng::Node* target, PopupCallback selector) {
    const eng::Size win = eng::Director::shared().winSize();
    eng::RefPtr<eng::Sprite> board = eng::Sprite::create("common/common_board.png");
    if (!board) {
        eng::logWarning("showPopup: no popup board picture; the text is shown alone");
        board = BlankBoard::create();
    }
    const eng::Size size = board->contentSize();
    // Half its height above the top edge: in a 512-point window a 100-point board starts at 562,
    // just out of sight.
    board->setPosition(win.width / 2, win.height + size.height / 2);
    if (parent) parent->addChild(board.get(), 999);

    eng::RefPtr<eng::LabelTTF> label =
        eng::LabelTTF::create(text ? text : "", "FrLt DFGirl.ttf", static_cast<float>(fontSize));
    label->setPosition(size.width / 2, size.height / 2);
    board->addChild(label.get());

    // The target is held as a bare pointer, so it has to outlive the 0.3 + 6 x 0.06 + 0.84 = 1.5 s
    // before the call.
    auto callback = eng::CallFuncN::create([target, selector](eng::Node* popup) {
        if (selector) selector(target ? target : popup, popup);
    });
    board->runAction(eng::Sequence::create({
        eng::MoveTo::create(0.3f, eng::Vec2(win.width * 0.5f, win.height * 0.5f)),
        wobble(0.06f),
        eng::DelayTime::create(0.84f),
        callback,
    }));
    return board.get();
}

void ZimbleCommon::popUpAction(eng::Sprite* popup) {
    if (!popup) return;
    const eng::Size win = eng::Director::shared().winSize();
    popup->setPosition(win.width * 0.5f, win.height * 1.5f);
    // RemoveSelf drops the parent's reference, so a caller should not use a bare pointer to the
    // popup after that.
    popup->runAction(eng::Sequence::create({
        eng::MoveTo::create(0.3f, eng::Vec2(win.width * 0.5f, win.height * 0.5f)),
        wobble(0.0625f),
        eng::DelayTime::create(0.75f),
        eng::RemoveSelf::create(),
    }));
}
