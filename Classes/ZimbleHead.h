#pragma once

#include <string>

#include "Classes/ZimbleCoor.h"
#include "engine/actions/action.h"
#include "engine/input/touch.h"
#include "engine/scene/sprite.h"

class ZimbleScene;
enum tagGameMode : int;

// One piece of the board: a creature's body whose face parts are child sprites (so the face
// can move while the body stays), with optional badges. It takes its own touches (tap to
// select, tap a neighbour or drag to swap) and holds the per-piece state of the board rules.
class ZimbleHead : public eng::Sprite, public eng::TouchDelegate {
  public:
    // The piece shown with a frame of the sprite-frame cache; null (after an assertion line)
    // when the cache lacks the name.
    static eng::RefPtr<ZimbleHead> createWithSpriteFrameName(const std::string& name);
    static eng::RefPtr<ZimbleHead> createWithSpriteFrame(eng::SpriteFrame* frame);
    // A new piece of `kind` for `scene`, with its face parts and its random badges (the
    // multiplier badge instead when `multiple`). Null when the frame is missing.
    static eng::RefPtr<ZimbleHead> createHead(const std::string& frameName, tagGameMode mode,
                                              int kind, bool multiple, ZimbleScene* scene);

    // Face parts of the piece's kind; removeItem takes all of them away again.
    void addItem();
    void removeItem();
    // Badges; each only when turnAvailable().
    void turnMultiple();
    void turnBomb();
    // Not golden and no badge yet.
    bool turnAvailable() const;
    // Removes any badge without collecting it (fixture boards).
    void removeBadges();
    // The overlay and animation of the piece's specialType (bomb, cross, golden glow).
    void addSpecialLook();

    // Selection look: focus() selects and wobbles, stopAllActions() ends the look and every
    // action of a resting piece (of a piece on the move only the look), resumeNormal() drops
    // the ring and restarts the golden glow.
    void focus();
    void stopAllActions();
    void resumeNormal();
    // One play of the kind's face animation.
    void animate();
    // Drops the swap links of this piece and of its partner.
    void deExchangeHead();
    // The six-frame vanish of a special piece.
    eng::RefPtr<eng::Action> vanishSpecialAction() const;
    // The touch's location in design points.
    eng::Vec2 getTouch(eng::Touch* touch) const;

    // Stage and touches.
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;

    const char* className() const override { return "ZimbleHead"; }
    void dumpFields(Json::Value& out) const override;

    ZimbleScene* scene = nullptr;
    eng::RefPtr<ZimbleCoor> coor;
    int type = 0;
    int specialType = -1;
    // 1 idle, 0 focused, 2 frozen by the scene, 3 at rest after the time ran out.
    int touchState = 1;
    // 0 at rest, 1 moving, 2 falling, 3 marked for removal, 4 removal under way.
    int moveState = 0;
    ZimbleHead* exchangeHead = nullptr;
    eng::Vec2 homePosition;
    eng::Vec2 mergeTarget;
    bool merging = false;
    bool matched = false;
    bool dropped = false;
    bool goldenMarked = false;
    bool fast = false;
    // Counts the slides, bounces, jumps and squashes started on the piece (and the strikes and
    // formings that cut them short): only the latest one's end may put the piece at rest.
    int settleSerial = 0;
    eng::Sprite* focusSprite = nullptr;
    eng::RefPtr<eng::Action> focusAction;
    eng::Sprite* sugarSprite = nullptr;
    eng::Sprite* multipleSprite = nullptr;
    eng::Sprite* bombSprite = nullptr;
    eng::Sprite* eyeSprite = nullptr;
    eng::Sprite* leftPart = nullptr;
    eng::Sprite* rightPart = nullptr;
    eng::Sprite* leftTear = nullptr;
    eng::Sprite* rightTear = nullptr;
    eng::Sprite* accessorySprite = nullptr;

    // --- Clearing, specials, scoring and flow ---
    // Scheduled on a piece struck by a golden flyer: removes it unless it has started moving
    // or leaving since.
    void goldenAction(eng::Node* node);

  protected:
    ZimbleHead() = default;
    ~ZimbleHead() override = default;

  private:
    // A child sprite from the frame cache at `position`, added to this piece.
    eng::Sprite* addPart(const std::string& frame, eng::Vec2 position, int z = 0);
    void removePart(eng::Sprite*& part);
    // Whether this piece is the cell next to `other` (same row or column, one apart).
    bool isNeighbourOf(const ZimbleHead* other) const;
};
