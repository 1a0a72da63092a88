#pragma once

#include <string>

#include "Classes/ZimbleOption.h"
#include "Classes/ZimbleRankLayer.h"
#include "engine/base/types.h"

namespace eng {
class Scene;
class Sprite;
class SpriteBatchNode;
class LabelTTF;
class LabelBMFont;
class Menu;
class FiniteTimeAction;
}  // namespace eng
class ZimbleHead;
class ZimbleCombo;
class ZimbleSummary;
class ZimbleCursor;

// The mode of a game. The value 2 has a rank and best-score slot in the profile, but no
// screen starts a game in it.
enum tagGameMode : int { ModeClassic = 0, ModeBlitz = 1, ModeThird = 2 };

// y of the time bar, fixed when the first game scene is built.
extern int BAR_Y_POSITION;

// Every field of the player's profile, for the dumps of the screens that show it.
void dumpProfileFields(Json::Value& out);

// The layer of one game: the 8 x 8 board of pieces, the timer, the score and every element
// of the game screen. The board rules (moves, lines, look-ahead, shuffle, hints) are members
// here and work on `heads`.
class ZimbleScene : public ZimbleRankLayer {
  public:
    // A new scene holding a new game layer of `mode` as its child with z 0 and tag 0.
    static eng::RefPtr<eng::Scene> sceneWithGameMode(tagGameMode mode);
    explicit ZimbleScene(tagGameMode mode);

    // Every counter of the game (score, coins, popped pieces) stops here.
    static constexpr int kCounterCap = 99999999;

    // --- Set-up -------------------------------------------------------------------------------
    void resetVariable();
    // Fills the board with random kinds and no ready-made line, adds the pieces to pieceBatch.
    void formGameBoard();
    // Re-draws pieces until no ordinary piece lies in a line of three or more.
    void formalizeScene();
    // Debug log of the board, top row first: "%02d(%02d)" of type and moveState per cell.
    void printMatrix();
    // Sets every piece from a text board: eight rows top (7) first separated by '/', eight
    // cells each separated by ',': "1".."7" ordinary, "b1".."b7" bomb, "c1".."c7" cross,
    // "g" golden. Each piece rests in its cell with no badge. False (and `error` says why)
    // for a malformed board, which leaves the board unchanged.
    bool setBoard(const std::string& rows, std::string* error);
    // Whether `rows` is a well-formed text board (error says why not).
    static bool checkBoard(const std::string& rows, std::string* error);

    // --- Moves, lines and hints ----------------------------------------------------------------
    bool isValidMove(ZimbleHead* piece, int direction);
    void moveHead(ZimbleHead* piece, int direction);
    void readyHead(ZimbleHead* piece);
    void stopHead(ZimbleHead* piece);
    void swapHead(ZimbleHead* a, ZimbleHead* b);
    int anyXCancel(ZimbleHead* piece, bool includeMoving);
    int anyYCancel(ZimbleHead* piece, bool includeMoving);
    int anyCancel(ZimbleHead* piece, bool includeMoving);
    static int findKelboType(int rowCount, int columnCount);
    int predictAnyCancel(ZimbleHead* piece, int direction, ZimbleHead* other, bool includeMoving);
    int predictCancelAllDirect(ZimbleHead* piece, bool ownMoveOnly);
    bool isNoMoreMove();
    void shuffleScene();
    void showHint();
    eng::Vec2 startingPoint() const;
    // The per-frame board pass; its first step judges finished swaps.
    void vanishAll();
    // The call that ends a slide, bounce, jump or squash of `piece` in readyHead (stopHead
    // when `stop`). It does nothing once a newer one has started on the piece, or a strike,
    // forming or fall has taken the piece since.
    eng::RefPtr<eng::FiniteTimeAction> settleCall(ZimbleHead* piece, bool stop);
    // An animation time derived from `base` (fast item, long combos).
    float scaledDuration(float base) const;
    // Moves the timer and the references that follow it.
    void updateGameTime(float delta);

    // --- Display --------------------------------------------------------------------------------
    void updateScore();
    void updateSugar();
    void updateBar();
    void setRank();

    // --- Engine ---------------------------------------------------------------------------------
    void update(float dt) override;
    const char* className() const override { return "ZimbleScene"; }
    void dumpFields(Json::Value& out) const override;

    // Board and pieces. heads[c][r] is the piece in column c, row r; only 0..7 are used.
    ZimbleHead* heads[10][10] = {};
    // What the dead-board check last saw of each cell of a settled board (type, special type)
    // and its answer: a board that did not change is not searched again.
    int noMoveSeen[8][8][2] = {};
    bool noMoveSeenValid = false, noMoveAnswer = false;
    ZimbleHead* focusedHead = nullptr;
    eng::SpriteBatchNode* pieceBatch = nullptr;
    eng::SpriteBatchNode* specialBatch = nullptr;
    eng::SpriteBatchNode* comboBatch = nullptr;
    ZimbleCombo* comboLayer = nullptr;

    // Timer and flow (seconds).
    tagGameMode gameMode = ModeClassic;
    int level = 1;
    float gameTime = 0;
    float timeFactor = 1.0f;
    float playTime = 0;
    float lastActionTime = 0;
    float levelUpDelay = 0;
    float gameOverDelay = 0;
    float noMoveDelay = 0;
    float alertSoundTime = 0;
    float alertBlinkTime = 0;
    float hintTime = 0;
    bool noMoreMove = false;
    bool levelUpShown = false;
    bool frozen = true;
    bool gameOver = false;
    // The last pause panel, held after it has gone so that nothing is left pointing at a freed
    // panel; a new pause removes it before adding the next one.
    eng::RefPtr<ZimbleOption> optionLayer;
    ZimbleSummary* summaryLayer = nullptr;
    bool signedIn = false;

    // Score, combo, multiplier, energy.
    int score = 0;
    int combo = 0;
    float comboTime = 0;
    int multiple = 1;
    bool multipleReady = false;
    int* clearsPerSecond = nullptr;
    int energyCount = 0;
    float energyTime = 0;
    int clearedCount = 0;

    // Items taken from the profile for this game.
    bool bombItem = false;
    bool fastItem = false;
    eng::Sprite* itemIcon1 = nullptr;
    eng::Sprite* itemIcon2 = nullptr;
    eng::Sprite* itemIcon3 = nullptr;

    // Display elements.
    eng::Sprite* boardSprite = nullptr;
    eng::Sprite* timeBar = nullptr;
    eng::Sprite* clockSprite = nullptr;
    eng::Sprite* blazingSprite = nullptr;
    eng::Sprite* scorePanel = nullptr;
    eng::LabelTTF* scoreLabel = nullptr;
    eng::Sprite* sugarPanel = nullptr;
    eng::LabelTTF* sugarLabel = nullptr;
    eng::LabelTTF* levelLabel = nullptr;
    eng::Sprite* multipleBadge = nullptr;
    eng::LabelBMFont* multipleLabel = nullptr;
    // The keyboard's and gamepad's cursor on the board.
    ZimbleCursor* keyCursor = nullptr;

    // --- Clearing, specials, scoring and flow ---
    // The clearing scan and the removal start: the steps of vanishAll after the swap check.
    void clearLines();
    // Marks the line or lines through a resting ordinary piece; starts a special's forming.
    void vanish(ZimbleHead* piece);
    // The vanish frames of an ordinary kind at a point.
    void vanishAction(int type, eng::Vec2 position);
    // Final removal of a piece: its cell empties and the player is paid for it.
    void removeHead(ZimbleHead* piece);
    // Removes a node (a flying sprite) from its parent with clean-up.
    void cleanHead(eng::Node* node);
    // Gravity and refill, one cell per pass.
    void dropHead();
    void stopDrophead(ZimbleHead* piece);
    // Every cell holds a resting, unpaired piece.
    bool allReady();
    // Special pieces: forming (bomb, cross, golden), firing and the blasts' victims.
    void changeSpecial1(ZimbleHead* piece);
    void changeSpecial2(ZimbleHead* piece);
    void changeSpecial3(ZimbleHead* piece);
    void vanishSpecial(eng::Node* node);
    void removeSpecial(ZimbleHead* piece);
    void removeBomb(ZimbleHead* piece);
    void callGolden();
    void removeSpecialHeadVanishAction(eng::Node* node);
    void removeGoldenHeadVanishAction(eng::Node* node);
    // Scoring, combos, coins and the Blitz multiplier.
    void addScore(int points);
    void incrementCombo(eng::Vec2 point);
    void removeMiniItem(eng::Node* node);
    void addSugar(eng::Node* node);
    void addMultiple(eng::Node* node);
    void setMultiple();
    void updateMultiple();
    // What one removed piece, and one special piece made, are worth (coins, time, points).
    void awardPiece();
    void awardSpecial();
    // Time back (Classic) or the per-second tally (Blitz) and the points of one clear; a Blitz
    // clear is worth blitzFactor x 500.
    void payClear(int blitzFactor);
    void formSpecialInPlace(ZimbleHead* piece, int specialType);
    // While signedIn: unlocks each achievement first..last (ascending) whose threshold `value`
    // has reached and that the profile has not marked yet.
    void checkAchievements(int first, int last, long long value);
    // The combo display on comboBatch, held by comboOwner.
    void createComboLayer();
    // The game flow: the per-frame step, the alert, freezing, popups, levels, pause, the end.
    void step(float dt);
    bool isAlerting() const;
    // Classic's pace, 1.07^(level / 1.2), and the time limit of the mode.
    float pace() const;
    float timeLimit() const;
    void freezeAction();
    void resumeAction();
    void removePopup(eng::Node* popup);
    void showReady();
    void showLevelPopup();
    void nextLevel();
    // The pause button: opens the pause panel.
    void doMenu();
    // Pauses a game in progress (the panel shows) when the app goes to the background, with no
    // click and no advertisement.
    void pauseInBackground();
    // A pause panel is on the board: nothing lets the game run but its resume.
    bool pausePanelOpen() const;
    void showStatistics();
    void onEnter() override;
    void onExit() override;
    // The flow's derived state for the runner's dump ("flow": pace, limit, remaining, alert).
    void dumpFlowFields(Json::Value& out) const;
    eng::RefPtr<eng::Layer> comboOwner;

  protected:
    ~ZimbleScene() override;

  private:
    // Whether the game can be paused now: running, not frozen, not ending.
    bool canPause() const;
    // Freezes the game and puts a new pause panel over the board.
    void openPausePanel();
    void createLayout();
    void createButtons();
    void takeItems();
    // A new piece of `kind` at rest in cell (c, r), not yet added to pieceBatch; the grid
    // holds its creation reference until formGameBoard adds it.
    ZimbleHead* makeBoardPiece(int kind, int c, int r);
    // Runs the swap or swap-back slide of one piece, ending in readyHead or stopHead.
    void runSwapSlide(ZimbleHead* piece, bool back);
    // The swap check: accepts finished swaps that make a line, swaps the others back.
    void checkSwaps();
    // One scoring swap towards energy mode (fifteen in a row start it).
    void countEnergy();
    bool swapIsReady(ZimbleHead* p, ZimbleHead* q) const;
    bool isAwaitedCell(int c, int r, const ZimbleHead* p, const ZimbleHead* q) const;
    // pace() of paceLevel_ (none yet at 0).
    mutable int paceLevel_ = 0;
    mutable float paceValue_ = 1;
};
