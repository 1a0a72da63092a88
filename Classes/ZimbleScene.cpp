// The game scene's construction, its screen layout, the first board and its destruction.
#include "Classes/ZimbleScene.h"

#include <cstdio>
#include <string>

#include "Classes/ZimbleCursor.h"
#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleLanguage.h"
#include "Classes/ZimbleRandom.h"
#include "Classes/ZimbleUser.h"
#include "engine/base/log.h"
#include "engine/input/menu.h"
#include "engine/input/menu_item.h"
#include "engine/platform/director.h"
#include "engine/scene/label_bmfont.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_batch_node.h"
#include "engine/scheduling/scheduler.h"
#include "jni/ZimbleJni.h"

// Builds one game layer and puts it in a scene, from the drawing batches and panels to a first
// board with no ready-made line. The constructor drives the work in a fixed order: reset the
// state, set the bar height, add the batches, lay out the panels, fill the board, then add the
// buttons and spend the player's items. Layout and board depend on gameMode, BAR_Y_POSITION and
// the batch pointers, so these are set first. Most display pointers are borrowed from the node
// tree and may be null when a picture is missing, so the display updates test them. The layer
// starts frozen under a popup, and update then feeds each frame to step.
int BAR_Y_POSITION = 0;

namespace {

constexpr const char* kFont = "FrLt DFGirl.ttf";

std::string kindFrame(int kind) {
    char name[32];
    std::snprintf(name, sizeof name, "%d.png", kind);
    return name;
}

// The remainder is taken while the draw is still unsigned, so it lies in 0..6 and the kind in
// 1..7: a draw of 13 leaves 6 and gives kind 7.
int randomKind() { return static_cast<int>(ZimbleRandom::next() % 7) + 1; }

// A sprite from a picture file added to `parent`; null (the engine logs) when it is missing.
eng::Sprite* addSprite(eng::Node* parent, const std::string& file, eng::Vec2 position, int z) {
    auto sprite = eng::Sprite::create(file);
    if (!sprite) return nullptr;
    sprite->setPosition(position);
    parent->addChild(sprite, z);
    // The returned pointer is borrowed: the parent keeps the sprite alive once the local reference
    // goes, so it must not be used after the sprite is removed.
    return sprite.get();
}

// The anchor decides which way a changing text grows: {1, 0.5} pins the right edge, so a counter
// gains digits to the left, while {0, 0.5} pins the left edge of a caption.
eng::LabelTTF* addLabel(eng::Node* parent, const std::string& text, eng::Vec2 position,
                        eng::Vec2 anchor, int z) {
    auto label = eng::LabelTTF::create(text, kFont, 18);
    if (!label) return nullptr;
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    parent->addChild(label, z);
    return label.get();
}

}  // namespace

eng::RefPtr<eng::Scene> ZimbleScene::sceneWithGameMode(tagGameMode mode) {
    auto scene = eng::Scene::create();
    auto layer = eng::RefPtr<ZimbleScene>::adopt(new ZimbleScene(mode));
    scene->addChild(layer, 0, 0);
    return scene;
}

ZimbleScene::ZimbleScene(tagGameMode mode) {
    eng::log("Initialing ZimbleScene");
    resetVariable();
    eng::Size design = eng::Director::shared().winSize();
    // Must come before createLayout and the bar sprite, which both read it. The cast drops the
    // fraction: a height of 480 gives 419, and so does 481.
    BAR_Y_POSITION = static_cast<int>(design.height * 0.5f + 179);

    level = 1;
    ZimbleUser::sharedUser();
    gameMode = mode;
    score = 0;
    signedIn = isSignedInGoogle();

    clearsPerSecond = new int[200]();
    resetVariable();

    auto pieces = eng::SpriteBatchNode::create("game/images.png", 100);
    auto specials = eng::SpriteBatchNode::create("game/special.png", 100);
    auto combos = eng::SpriteBatchNode::create("game/combo.png", 100);
    // A missing sheet picture is logged by the engine; a plain node keeps the board playable.
    pieceBatch = pieces ? pieces.get() : nullptr;
    specialBatch = specials ? specials.get() : nullptr;
    comboBatch = combos ? combos.get() : nullptr;
    // Depth order matters here: pieces at -102 lie above the board picture at -103 and below the
    // background at -99, while specials and combos at 2 lie above all of these.
    if (pieceBatch) addChild(pieceBatch, -102);
    if (specialBatch) addChild(specialBatch, 2);
    if (comboBatch) addChild(comboBatch, 2);
    createComboLayer();

    // formGameBoard removes whatever a non-null cell points at, so the cells must be null before
    // the first fill.
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) heads[c][r] = nullptr;
    }
    eng::log("gameMode %d", static_cast<int>(gameMode));

    createLayout();
    // Blitz starts with nothing elapsed and a full bar. Classic starts at 50 of its 100, so its
    // bar begins half full and has room to grow when time is won back.
    gameTime = gameMode == ModeBlitz ? 0 : 50;
    lastActionTime = gameTime;

    updateScore();
    updateSugar();
    formGameBoard();
    auto bar = eng::Sprite::create("game/game_progressbar.png");
    if (bar) {
        timeBar = bar.get();
        // With the anchor on the left edge, the horizontal scale set by updateBar shortens the bar
        // towards the left side of the screen.
        timeBar->setAnchorPoint({0, 0.5f});
        timeBar->setPosition(0, static_cast<float>(BAR_Y_POSITION));
        addChild(timeBar, 0);
    }
    updateBar();
    if (gameMode == ModeBlitz) {
        multipleBadge = addSprite(this, "game/mode2_multiple.png", {168, 492}, 1);
        if (multipleBadge) {
            multipleBadge->setVisible(false);
            auto label = eng::LabelBMFont::create("1", "font/multiple_20.fnt");
            if (label) {
                multipleLabel = label.get();
                multipleLabel->setPosition(36, 31);
                multipleBadge->addChild(multipleLabel);
            }
        }
    }

    createButtons();
    takeItems();

    // This has to follow resetVariable, which clears the flag.
    frozen = true;
    if (gameMode == ModeBlitz) {
        showReady();
    } else {
        showLevelPopup();
    }
    scheduleUpdate();
}

// The tally array is the one thing held here by a raw owning pointer. The pieces and sprites
// belong to the node tree, and the RefPtr members release themselves.
ZimbleScene::~ZimbleScene() {
    delete[] clearsPerSecond;
    clearsPerSecond = nullptr;
}

// Leaves level, score, gameTime, the board and the tally array as they are. It also clears the
// item effects (timeFactor, bombItem, fastItem), so a call after takeItems would lose items
// already paid for.
void ZimbleScene::resetVariable() {
    focusedHead = nullptr;
    optionLayer = nullptr;
    summaryLayer = nullptr;
    levelUpShown = gameOver = noMoreMove = multipleReady = frozen = false;
    multiple = 1;
    gameOverDelay = levelUpDelay = noMoveDelay = 0;
    alertSoundTime = alertBlinkTime = hintTime = 0;
    comboTime = playTime = energyTime = 0;
    combo = energyCount = clearedCount = 0;
    timeFactor = 1.0f;
    bombItem = fastItem = false;
}

void ZimbleScene::createLayout() {
    eng::Size design = eng::Director::shared().winSize();
    float barY = static_cast<float>(BAR_Y_POSITION);
    bool classic = gameMode == ModeClassic;

    // The bar's frame at 1 covers the moving fill, which the constructor adds at 0, and the clock
    // at 2 covers both.
    addSprite(this, "game/game_timebar.png", {160, barY}, 1);
    auto clock = eng::Sprite::create("game/game_clock.png");
    if (clock) {
        clockSprite = clock.get();
        // Half its own width from the left puts the clock's edge flush with the screen: a picture
        // 40 wide is centred at x 20.
        clockSprite->setPosition(clockSprite->contentSize().width / 2, barY);
        addChild(clockSprite, 2);
    }
    blazingSprite = addSprite(this, "game/game_blazing.png", {160, 256}, -98);
    if (blazingSprite) blazingSprite->setVisible(false);
    addSprite(this, classic ? "game/mode1_background.png" : "game/mode2_background.png",
              {design.width / 2, design.height / 2}, -99);
    boardSprite = addSprite(this, classic ? "game/mode1_board.png" : "game/mode2_board.png",
                            {160, 259}, -103);

    sugarPanel = addSprite(this, "game/mode2_sugar_bg.png", {130, 498}, -98);
    if (sugarPanel) {
        sugarPanel->setAnchorPoint({0.95f, 0.55f});
        sugarLabel = addLabel(sugarPanel, "0", {122, 16}, {1, 0.5f}, 10);
    }
    // levelLabel is made in Classic alone and stays null in the other modes.
    if (classic) {
        scorePanel = addSprite(this, "game/game_score_lvl_bg.png", {318, 479}, -98);
        if (scorePanel) {
            scorePanel->setAnchorPoint({0.95f, 0.28f});
            levelLabel = addLabel(scorePanel, std::to_string(level), {121, 35}, {1, 0.5f}, 0);
            addLabel(scorePanel, ZimbleLanguage::sharedLanguage()->getText("game.level.text"),
                     {17, 35}, {0, 0.5f}, 0);
            scoreLabel = addLabel(scorePanel, "0", {119, 15}, {1, 0.5f}, 10);
        }
    } else {
        scorePanel = addSprite(this, "game/mode2_score_bg.png", {320, 498}, -98);
        if (scorePanel) {
            scorePanel->setAnchorPoint({0.95f, 0.55f});
            scoreLabel = addLabel(scorePanel, "0", {115, 16}, {1, 0.5f}, 10);
        }
    }
}

void ZimbleScene::createButtons() {
    auto pause = eng::MenuItemImage::create("game/game_pause1.png", "game/game_pause2.png",
                                            [this](eng::Node*) { doMenu(); });
    auto hint = eng::MenuItemImage::create("game/game_hint1.png", "game/game_hint2.png",
                                           [this](eng::Node*) { showHint(); });
    std::vector<eng::MenuItem*> items;
    if (pause) {
        pause->setPosition(34, 78);
        items.push_back(pause.get());
    }
    if (hint) {
        hint->setPosition(287, 78);
        items.push_back(hint.get());
    }
    auto menu = eng::Menu::createWithArray(items);
    menu->setPosition(0, 0);
    // The keys press these with H and P; the arrows belong to the board's cursor.
    menu->setKeyFocusable(false);
    addChild(menu, 0);
    if (auto cursor = ZimbleCursor::create(this)) {
        cursor->setButtons(pause.get(), hint.get());
        keyCursor = cursor.get();
        // One step above the pieces at -102 and still below the background at -99.
        addChild(cursor, -101);
    }
}

void ZimbleScene::takeItems() {
    ZimbleUser* user = ZimbleUser::sharedUser();
    int* counts[3] = {&user->mode1Item1, &user->mode1Item2, &user->mode1Item3};
    eng::Sprite** icons[3] = {&itemIcon1, &itemIcon2, &itemIcon3};
    const char* files[3] = {"item/item1_on.png", "item/item2_on.png", "item/item3_on.png"};
    int shown = 0;
    // The icons are chosen before the counts go down, so the last item of a kind still gets its
    // icon. Icons are packed from the left: with items 1 and 3 held, they stand at x 110 and 161.
    for (int i = 0; i < 3; ++i) {
        if (*counts[i] <= 0) continue;
        eng::Sprite* icon = addSprite(this, files[i], {110.0f + 51.0f * shown, 73}, 0);
        if (icon) icon->setScale(0.8f);
        *icons[i] = icon;
        ++shown;
    }
    bool used = false;
    if (user->mode1Item1 > 0) {
        // Stretches the time limit by a tenth, from 100 to 110 in Classic and from 60 to 66 in
        // Blitz.
        timeFactor = 1.1f;
        --user->mode1Item1;
        used = true;
    }
    if (user->mode1Item2 > 0) {
        --user->mode1Item2;
        bombItem = true;
        used = true;
    }
    if (user->mode1Item3 > 0) {
        fastItem = true;
        --user->mode1Item3;
        used = true;
    }
    // One save covers all the items taken, and a game that takes none leaves the file alone.
    if (used) user->writeFile();
}

ZimbleHead* ZimbleScene::makeBoardPiece(int kind, int c, int r) {
    auto piece = ZimbleHead::createHead(kindFrame(kind), gameMode, kind, false, this);
    if (!piece) return nullptr;
    // Cells are 40 apart, with columns going right and rows going up: column 3, row 2 lies 120
    // right of and 80 above the starting point.
    eng::Vec2 home = startingPoint() + eng::Vec2(40.0f * c, 40.0f * r);
    piece->type = kind;
    piece->homePosition = home;
    piece->setPosition(home);
    piece->moveState = 0;
    piece->exchangeHead = nullptr;
    piece->touchState = 1;
    piece->coor = ZimbleCoor::create(c, r);
    // detach passes the creation reference to the caller, who must release it.
    return piece.detach();
}

void ZimbleScene::formGameBoard() {
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            int kind = randomKind();
            if (heads[c][r]) {
                // The old piece may be freed by the removal below, so the focus must let go of it
                // first.
                if (focusedHead == heads[c][r]) focusedHead = nullptr;
                heads[c][r]->removeFromParentAndCleanup(true);
            }
            heads[c][r] = makeBoardPiece(kind, c, r);
        }
    }
    // Runs before any piece has a parent, because the pieces it rejects are freed by a bare
    // release.
    formalizeScene();
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            ZimbleHead* piece = heads[c][r];
            if (!piece) continue;
            if (pieceBatch) {
                pieceBatch->addChild(piece, 0);
            } else {
                addChild(piece, -102);
            }
            piece->release();  // the batch holds it now
        }
    }
    printMatrix();
}

// One pass is enough: a new line would have to run through the replaced cell, and a replacement is
// kept when it lies in none. At most two kinds can complete a line across and two down, so at
// least three of the seven fit and the redraws come to an end.
void ZimbleScene::formalizeScene() {
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            while (heads[c][r] && heads[c][r]->specialType == -1 &&
                   anyCancel(heads[c][r], false) > 0) {
                ZimbleHead* old = heads[c][r];
                ZimbleHead* piece = makeBoardPiece(randomKind(), c, r);
                // When no piece can be made the old one stays, so the cell is not emptied, though
                // its line may remain.
                if (!piece) break;
                piece->homePosition = old->homePosition;
                piece->setPosition(old->position());
                // The grid must hold the new piece before the loop tests again, since the test
                // reads the cell.
                heads[c][r] = piece;
                old->release();  // never added to a parent: this frees it
            }
        }
    }
}

void ZimbleScene::printMatrix() {
    for (int r = 7; r >= 0; --r) {
        std::string line;
        for (int c = 0; c < 8; ++c) {
            const ZimbleHead* p = heads[c][r];
            char cell[24];
            // Kind 3 at rest prints as 03(00) and an empty cell as -1(-1), which keeps the columns
            // aligned.
            std::snprintf(cell, sizeof cell, "%02d(%02d)", p ? p->type : -1, p ? p->moveState : -1);
            if (c > 0) line += ' ';
            line += cell;
        }
        eng::log("%s", line.c_str());
    }
}

// A blast pays for dozens of pieces in one frame, and each new text is a new picture of it: the
// counters' labels are set once, with the frame's last values, when the frame's work ends.
void ZimbleScene::updateScore() {
    if (!scoreLabel) return;
    // The score is read when the callback runs, not when it is queued: 500 and then 1500 within
    // one frame shows 1500. The label is tested again because it may be gone by then.
    eng::Director::shared().scheduler().atFrameEnd(this, "updateScore", [this] {
        if (scoreLabel) scoreLabel->setString(std::to_string(score));
    });
}

void ZimbleScene::updateSugar() {
    if (!sugarLabel) return;
    eng::Director::shared().scheduler().atFrameEnd(this, "updateSugar", [this] {
        if (sugarLabel) sugarLabel->setString(std::to_string(ZimbleUser::sharedUser()->coin));
    });
}

void ZimbleScene::updateBar() {
    // Once the game-over delay runs, the bar keeps its last length.
    if (gameOverDelay > 0 || !timeBar) return;
    float base = gameMode == ModeClassic ? 100 : 60;
    float t = gameTime < 0 ? 0 : gameTime;
    float remaining = base * timeFactor - t;
    if (remaining < 0) remaining = 0;
    // Dividing by timeFactor keeps a full bar exactly as wide as the screen. In Classic at time
    // 50, half the width is left; with the time item it is 60 of 110, about 0.55.
    timeBar->setScaleX(eng::Director::shared().winSize().width * remaining / base / timeFactor);
}

void ZimbleScene::setRank() {}

void ZimbleScene::update(float dt) { step(dt); }
