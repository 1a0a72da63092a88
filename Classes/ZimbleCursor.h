#pragma once

#include "engine/input/keys.h"
#include "engine/scene/sprite.h"

class ZimbleScene;
namespace eng {
class MenuItem;
}

// The keyboard's and gamepad's cursor on the board. It plays by the touch rules: Return or
// Space taps the piece under it, an arrow with a piece selected drags that piece 21 points
// towards its neighbour, and Escape with a piece selected taps it again. The touches go to
// the same dispatcher as the mouse's, so no rule exists twice. H and P press the hint and
// pause buttons. The first arrow of a game shows the cursor on (3, 4); the mouse hides it.
class ZimbleCursor : public eng::Sprite, public eng::KeyDelegate {
  public:
    static eng::RefPtr<ZimbleCursor> create(ZimbleScene* scene);

    bool onKey(eng::Key key) override;
    void onPointerUsed() override;
    void onPadRemoved() override;
    void onEnter() override;
    void onExit() override;

    // The buttons H and P press.
    void setButtons(eng::MenuItem* pause, eng::MenuItem* hint) {
        pauseButton = pause;
        hintButton = hint;
    }
    int column() const { return column_; }
    int row() const { return row_; }
    bool isShown() const { return isVisible(); }

    const char* className() const override { return "ZimbleCursor"; }
    void dumpFields(Json::Value& out) const override;

    eng::MenuItem* pauseButton = nullptr;
    eng::MenuItem* hintButton = nullptr;

  protected:
    explicit ZimbleCursor(ZimbleScene* scene) : scene_(scene) {}
    ~ZimbleCursor() override = default;

  private:
    // Whether the board takes the keys now (a game running, not frozen, not over).
    bool boardLive() const;
    void show();
    void moveTo(int column, int row);
    eng::Vec2 cellCentre(int column, int row) const;
    // A tap, and a drag, by the keys' own finger.
    void tapAt(eng::Vec2 point);
    void dragFrom(eng::Vec2 from, int direction);
    static void press(eng::MenuItem* button);

    ZimbleScene* scene_;
    int column_ = 3, row_ = 4;
};
