#include "Classes/ZimbleCursor.h"

#include <json/value.h>

#include "Classes/ZimbleCoor.h"
#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleScene.h"
#include "engine/input/key_dispatcher.h"
#include "engine/input/menu_item.h"
#include "engine/input/touch_dispatcher.h"
#include "engine/platform/director.h"

namespace {

// The keys' finger: apart from the mouse's (touch 0), so a key never ends a mouse drag.
constexpr int kKeyTouchId = 7;
// A drag of this many points swaps, as a finger's of 20 does.
constexpr float kDragDistance = 21;

}  // namespace

eng::RefPtr<ZimbleCursor> ZimbleCursor::create(ZimbleScene* scene) {
    auto cursor = eng::RefPtr<ZimbleCursor>::adopt(new ZimbleCursor(scene));
    if (!cursor->initWithFile("game/game_cursor.png")) return nullptr;
    cursor->setVisible(false);
    cursor->setPosition(cursor->cellCentre(cursor->column_, cursor->row_));
    return cursor;
}

void ZimbleCursor::onEnter() {
    eng::Sprite::onEnter();
    eng::Director::shared().keyDispatcher().addDelegate(this);
}

void ZimbleCursor::onExit() {
    eng::Director::shared().keyDispatcher().removeDelegate(this);
    eng::Sprite::onExit();
}

bool ZimbleCursor::boardLive() const {
    return scene_ && !scene_->frozen && !scene_->gameOver && !scene_->summaryLayer;
}

eng::Vec2 ZimbleCursor::cellCentre(int column, int row) const {
    if (!scene_) return {};
    return scene_->startingPoint() + eng::Vec2(40.0f * column, 40.0f * row);
}

void ZimbleCursor::show() {
    // Back after the mouse: where the selected piece is, if any, else where it was.
    if (ZimbleHead* f = scene_->focusedHead; f && f->coor) {
        column_ = f->coor->x;
        row_ = f->coor->y;
    }
    setPosition(cellCentre(column_, row_));
    setVisible(true);
}

void ZimbleCursor::moveTo(int column, int row) {
    column_ = column;
    row_ = row;
    setPosition(cellCentre(column, row));
}

void ZimbleCursor::tapAt(eng::Vec2 point) {
    eng::TouchDispatcher& touches = eng::Director::shared().touchDispatcher();
    touches.touchBegan(kKeyTouchId, point);
    touches.touchEnded(kKeyTouchId, point);
}

void ZimbleCursor::dragFrom(eng::Vec2 from, int direction) {
    static const eng::Vec2 kStep[] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    eng::Vec2 to = from + kStep[direction] * kDragDistance;
    eng::TouchDispatcher& touches = eng::Director::shared().touchDispatcher();
    touches.touchBegan(kKeyTouchId, from);
    touches.touchMoved(kKeyTouchId, to);
    touches.touchEnded(kKeyTouchId, to);
}

void ZimbleCursor::press(eng::MenuItem* button) {
    if (!button || !button->isVisible() || !button->isEnabled()) return;
    // As a tap presses it: the pressed look, the release, the handler.
    eng::RefPtr<eng::MenuItem> hold(button);
    button->selected();
    button->unselected();
    button->activate();
}

bool ZimbleCursor::onKey(eng::Key key) {
    if (!scene_) return false;
    if (key == eng::Key::H || key == eng::Key::P) {
        press(key == eng::Key::H ? hintButton : pauseButton);
        return true;
    }
    if (!boardLive()) return false;
    ZimbleHead* selected = scene_->focusedHead;
    if (key == eng::Key::Escape || key == eng::Key::Backspace) {
        // A selection goes first; only then is it the back key.
        if (!selected) return false;
        tapAt(selected->homePosition);
        return true;
    }
    if (!isVisible()) {
        // The first key shows where the cursor is.
        if (eng::keyDirection(key) < 0 && key != eng::Key::Return && key != eng::Key::Space)
            return false;
        show();
        return true;
    }
    if (key == eng::Key::Return || key == eng::Key::Space) {
        tapAt(cellCentre(column_, row_));
        return true;
    }
    int d = eng::keyDirection(key);
    if (d < 0) return false;
    static const int kDc[] = {0, 1, 0, -1}, kDr[] = {1, 0, -1, 0};
    if (selected && selected->coor) {
        int c = selected->coor->x + kDc[d], r = selected->coor->y + kDr[d];
        // At the board's edge nothing moves and nothing swaps.
        if (c < 0 || c > 7 || r < 0 || r > 7) return true;
        dragFrom(selected->homePosition, d);
        moveTo(c, r);
        return true;
    }
    int c = column_ + kDc[d], r = row_ + kDr[d];
    if (c >= 0 && c <= 7 && r >= 0 && r <= 7) moveTo(c, r);
    return true;
}

void ZimbleCursor::onPointerUsed() { setVisible(false); }

void ZimbleCursor::onPadRemoved() {
    // As a phone going to the background: a game in progress pauses under its panel.
    if (scene_) scene_->pauseInBackground();
}

void ZimbleCursor::dumpFields(Json::Value& out) const {
    eng::Sprite::dumpFields(out);
    Json::Value cell(Json::arrayValue);
    cell.append(column_);
    cell.append(row_);
    out["cell"] = cell;
    out["shown"] = isVisible();
}
