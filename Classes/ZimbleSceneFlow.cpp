// The game flow: the per-frame step, the timers of both modes, Classic's levels, the low-time
// alert, the dead-board pause, the opening popups, pause, the end and the summary.
#include <json/value.h>

#include <cmath>
#include <string>

#include "Classes/ZimbleCommon.h"
#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleLanguage.h"
#include "Classes/ZimbleRandom.h"
#include "Classes/ZimbleScene.h"
#include "Classes/ZimbleSummary.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/platform/director.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/sprite.h"
#include "engine/scheduling/scheduler.h"
#include "jni/ZimbleJni.h"

namespace {

constexpr const char* kFont = "FrLt DFGirl.ttf";

std::string text(const char* key) { return ZimbleLanguage::sharedLanguage()->getText(key); }

}  // namespace

float ZimbleScene::pace() const {
    // Asked several times a frame; it changes only with the level.
    if (paceLevel_ != level) {
        // Grows by about 7% for each 1.2 levels: level 1 gives about 1.06, level 12 gives 1.07^10,
        // about 1.97.
        paceValue_ = std::pow(1.07f, level / 1.2f);
        paceLevel_ = level;
    }
    return paceValue_;
}

// The limit is in timer units, not seconds. Classic's timer gains pace() units a second, so at
// level 12 its 100 units (with timeFactor 1) would last about 51 seconds; in the other mode a unit
// is a second.
float ZimbleScene::timeLimit() const {
    return (gameMode == ModeClassic ? 100.0f : 60.0f) * timeFactor;
}

void ZimbleScene::step(float dt) {
    if (frozen || gameOver) return;
    playTime += dt;
    const bool classic = gameMode == ModeClassic;
    const float p = pace();

    // The timer stands still during the dead-board pause, the level change and the end, while
    // playTime above keeps running and is what the summary receives.
    if (gameOverDelay == 0 && noMoveDelay == 0 && levelUpDelay == 0 && !levelUpShown) {
        gameTime += classic ? dt * p : dt;
    }

    if (!classic) {
        if (gameOverDelay > 0) {
            multiple = 1;
            setMultiple();
        }
        if (level <= 8) updateMultiple();
    }

    // Testing the flag first keeps the pause from starting twice: the search is not asked again
    // until the pause has ended and cleared it.
    if (!noMoreMove && isNoMoreMove()) {
        noMoreMove = true;
        noMoveDelay = 1.5f;
        freezeAction();
        ZimbleCommon::showPopup(text("common.nomoremove.text").c_str(), 30, this, this,
                                &ZimbleScene::removePopup);
        return;
    }

    // While this runs, each frame returns early, so no lines are cleared, nothing falls and
    // neither the bar nor the end of the game is looked at.
    if (noMoveDelay > 0) {
        if (noMoveDelay - dt > 0) {
            noMoveDelay -= dt;
            return;
        }
        int bonus = classic ? level * 10000 : 10000;
        eng::log("No move add score %d", bonus);
        // Straight onto the score: no combo factor, no multiplier; the counter saturates.
        score = score > kCounterCap - bonus ? kCounterCap : score + bonus;
        updateScore();
        noMoveDelay = 0;
        // Cleared so that the search runs again. Pieces that the shuffle sent jumping count as
        // moving, so the board cannot be judged dead again before they land.
        noMoreMove = false;
        shuffleScene();
        resumeAction();
        return;
    }

    // The board: finished swaps and lines, then gravity and refill.
    vanishAll();
    dropHead();

    if (isAlerting()) {
        // The interval is scaled by the pace because gameTime is too: 0.15 * p units at p units a
        // second is 0.15 seconds at every level. The sound below keeps to one second in the same
        // way.
        if (alertBlinkTime <= 0 || gameTime - alertBlinkTime >= (classic ? 0.15f * p : 0.15f)) {
            if (clockSprite) clockSprite->setVisible(!clockSprite->isVisible());
            alertBlinkTime = gameTime;
        }
        if (alertSoundTime <= 0 || gameTime - alertSoundTime >= (classic ? p : 1.0f)) {
            eng::AudioEngine::shared().playEffect("sound/alert.mp3");
            alertSoundTime = gameTime;
        }
    } else if (clockSprite) {
        // The blink may have left the clock hidden when the alert ended.
        clockSprite->setVisible(true);
    }

    // Counted in real seconds, not in timer units, and held during the level change and the end.
    // countEnergy starts it at 8.
    if (energyTime > 0 && gameOverDelay == 0 && levelUpDelay == 0) {
        if (energyTime - dt <= 0) {
            energyTime = 0;
            energyCount = 0;
            if (blazingSprite) blazingSprite->setVisible(false);
        } else {
            energyTime -= dt;
        }
    }

    if (comboTime > 0 && gameOverDelay == 0 && levelUpDelay == 0) {
        if (comboTime - dt < 0) {
            comboTime = 0;
            combo = 0;
        } else {
            comboTime -= dt;
        }
    }

    if (timeLimit() - gameTime <= 0 && gameOverDelay == 0) {
        // A value other than 0 also keeps this branch from starting a second time. It counts down
        // to the summary and then stays at -1.
        gameOverDelay = 1.5f;
        eng::log("timeout calling");
        // No call-back target: the popup takes itself away when its show ends.
        ZimbleCommon::showPopup(text("game.over").c_str(), 32, this, nullptr,
                                [](eng::Node*, eng::Node* board) {
                                    if (board) board->removeFromParentAndCleanup(true);
                                });
    } else if (classic && gameTime <= 0 && levelUpDelay == 0 && allReady()) {
        levelUpDelay = 1.3f;
        freezeAction();
        // Outlasts levelUpDelay: nextLevel zeroes the delay, but this flag holds the timer at its
        // new start until the level card's last action calls removePopup.
        levelUpShown = true;
        if (auto picture = eng::Sprite::create("game/game_levelup.png")) {
            addChild(picture.get());
            ZimbleCommon::popUpAction(picture.get());
        }
    } else if (levelUpDelay > 0) {
        // Repeated every frame because a piece that finishes bouncing back from a refused swap
        // gets touch state 1 again in stopHead.
        freezeAction();
        if (levelUpDelay - dt > 0) {
            levelUpDelay -= dt;
        } else if (allReady()) {
            // Reached only once the delay has run out and the board has settled; until then the
            // last remainder of the delay is kept and tested again.
            nextLevel();
        }
    } else if (gameOverDelay > 0) {
        freezeAction();
        if (gameOverDelay - dt > 0) {
            gameOverDelay -= dt;
        } else if (allReady()) {
            gameOverDelay = -1;
            gameOver = true;
            showStatistics();
        }
    }

    updateBar();

    // After two timer units without action the combo and any energy charge are lost. Moving
    // lastActionTime up makes this repeat every two units while the player stays idle.
    if (gameOverDelay == 0 && levelUpDelay == 0 && gameTime > lastActionTime + 2) {
        lastActionTime = gameTime;
        combo = 0;
        comboTime = 0;
        if (energyTime == 0) energyCount = 0;
        for (int c = 0; c < 8; ++c) {
            for (int r = 7; r >= 0; --r) {
                // Drawn for every cell, even an empty one, so a pass always takes 64 numbers
                // whatever the board holds. A resting plain piece animates when the low four bits
                // are zero, one value in sixteen.
                uint32_t n = ZimbleRandom::next();
                ZimbleHead* piece = heads[c][r];
                if (piece && piece->specialType == -1 && piece->moveState == 0 && (n & 15) == 0) {
                    piece->animate();
                }
            }
        }
    }
}

// The window is 0.5 to 10 real seconds before the limit in both modes. At level 12 that is about 1
// to 19.7 units remaining.
bool ZimbleScene::isAlerting() const {
    float remaining = timeLimit() - gameTime;
    float unit = gameMode == ModeClassic ? pace() : 1.0f;
    return remaining >= 0.5f * unit && remaining <= 10 * unit;
}

void ZimbleScene::freezeAction() {
    focusedHead = nullptr;
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            ZimbleHead* piece = heads[c][r];
            if (!piece) continue;
            // Pieces in other touch states keep their actions: a slide must reach its settle call,
            // or the piece would stay in motion and allReady could not be relied on to end the
            // wait.
            if (piece->touchState == 0) piece->stopAllActions();
            piece->touchState = 2;
        }
    }
}

void ZimbleScene::resumeAction() {
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            if (heads[c][r]) heads[c][r]->touchState = 1;
        }
    }
    // A popup that ends under an open pause panel must not let the game run beneath it.
    frozen = pausePanelOpen();
}

// Shared ending of the ready popup, the dead-board popup and the level card. Clearing levelUpShown
// is what lets the timer run again after a level change.
void ZimbleScene::removePopup(eng::Node* popup) {
    frozen = pausePanelOpen();
    levelUpShown = false;
    if (popup) popup->removeFromParentAndCleanup(true);
    resumeAction();
}

void ZimbleScene::showReady() {
    freezeAction();
    ZimbleCommon::showPopup(text("common.ready.text").c_str(), 32, this, this,
                            &ZimbleScene::removePopup);
}

void ZimbleScene::showLevelPopup() {
    const eng::Size design = eng::Director::shared().winSize();
    eng::RefPtr<eng::Node> card = eng::Sprite::create("common/common_board.png");
    if (!card) {
        // Without the card picture the numbers still show and the card still goes away.
        eng::logWarning("showLevelPopup: no level card picture");
        card = eng::Node::create();
    }
    card->setPosition(design.width / 2, design.height / 2);
    addChild(card.get(), 1);
    const eng::Size size = card->contentSize();
    if (auto caption = eng::LabelTTF::create(text("game.level.text"), kFont, 35)) {
        caption->setAnchorPoint({0, 0.5f});
        caption->setPosition(30, size.height / 2);
        card->addChild(caption.get());
    }
    if (auto number = eng::LabelTTF::create(std::to_string(level), kFont, 35)) {
        number->setAnchorPoint({1, 0.5f});
        number->setPosition(size.width - 30, size.height / 2);
        card->addChild(number.get());
    }
    std::vector<eng::RefPtr<eng::FiniteTimeAction>> steps;
    // The turns add up to zero, so the card ends upright after 0.375 seconds. With the wait and
    // the move off the top, the whole show lasts 1.5 seconds.
    for (float degrees : {3.0f, -6.0f, 6.0f, -6.0f, 6.0f, -3.0f}) {
        steps.push_back(eng::RotateBy::create(0.0625f, degrees));
    }
    steps.push_back(eng::DelayTime::create(0.75f));
    steps.push_back(eng::MoveBy::create(0.375f, {0, design.height}));
    // Must stay the last step: without it levelUpShown would remain set and the timer would not
    // move again.
    steps.push_back(eng::CallFuncN::create([this](eng::Node* n) { removePopup(n); }));
    card->runAction(eng::Sequence::create(std::move(steps)));
}

void ZimbleScene::nextLevel() {
    resumeAction();
    level += 1;
    // Midway between the two ends of a Classic level with timeFactor 1: at 0 or below the level is
    // won, at 100 the time is out.
    gameTime = 50;
    // The idle check runs later in the same step. With an old value of 10, 50 > 12 would hold and
    // the idle pass would start at once.
    lastActionTime = gameTime;
    levelUpDelay = 0;
    updateBar();
    if (levelLabel) levelLabel->setString(std::to_string(level));
    showLevelPopup();
}

bool ZimbleScene::canPause() const {
    // No pause once the time is out: neither while the game-over popup is up nor over the
    // summary of a game that has ended. A frozen game (its opening popup, or paused) waits.
    return !(gameOverDelay > 0 || gameOver || frozen);
}

// The parent is tested too, because optionLayer may still hold a panel that has been taken off the
// scene.
bool ZimbleScene::pausePanelOpen() const { return optionLayer && optionLayer->parent() == this; }

void ZimbleScene::openPausePanel() {
    if (optionLayer) {
        if (optionLayer->parent()) optionLayer->removeFromParentAndCleanup(true);
        optionLayer = nullptr;
    }
    // Stops step at its first line; the panel's presence then keeps resumeAction and removePopup
    // from lifting the freeze.
    frozen = true;
    optionLayer = eng::RefPtr<ZimbleOption>::adopt(new ZimbleOption(OptionPause, this));
    addChild(optionLayer.get(), 999);
}

void ZimbleScene::doMenu() {
    if (!canPause()) return;
    openPausePanel();
    showFullAds("gamepause");
    eng::AudioEngine::shared().playEffect("sound/click.mp3");
}

// Unlike doMenu, it shows no ad and plays no click, as the player pressed nothing.
void ZimbleScene::pauseInBackground() {
    if (!canPause()) return;
    eng::log("Paused on entering the background");
    openPausePanel();
}

void ZimbleScene::showStatistics() {
    gameOver = true;
    // No further step is wanted: the board and timers stay as they are beneath the summary.
    unscheduleUpdate();
    auto summary = ZimbleSummary::create(gameMode, score, static_cast<int>(playTime), clearedCount);
    summaryLayer = summary.get();
    // The summary answers the back key from now on; both layers answering opened two quit
    // questions at once, of which "no" closed only one.
    setKeypadEnabled(false);
    // Starts one screen height above and slides down into place in half a second.
    summary->setPosition(0, eng::Director::shared().winSize().height);
    addChild(summary.get(), 999);
    summary->runAction(eng::MoveTo::create(0.5f, {0, 0}));
}

void ZimbleScene::onEnter() {
    ZimbleRankLayer::onEnter();
    eng::AudioEngine::shared().playBackgroundMusic("sound/mode1_sound.mp3", true);
}

void ZimbleScene::onExit() {
    ZimbleRankLayer::onExit();
    eng::AudioEngine::shared().stopBackgroundMusic();
}

// Only reads the state. In Classic, dividing remaining by pace gives the seconds left; remaining
// can be negative once the limit has been passed.
void ZimbleScene::dumpFlowFields(Json::Value& out) const {
    Json::Value flow(Json::objectValue);
    // Units of the timer per second of play.
    flow["pace"] = gameMode == ModeClassic ? pace() : 1.0f;
    flow["timeLimit"] = timeLimit();
    flow["remaining"] = timeLimit() - gameTime;
    flow["alerting"] = isAlerting();
    flow["clockVisible"] = clockSprite ? clockSprite->isVisible() : false;
    flow["paused"] = pausePanelOpen();
    flow["stepScheduled"] = eng::Director::shared().scheduler().isUpdateScheduled(this);
    out["flow"] = flow;
}
