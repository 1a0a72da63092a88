// The hint button, the timer shift it costs, and the pace of board animations.
#include <algorithm>

#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleScene.h"
#include "engine/audio/audio_engine.h"

void ZimbleScene::showHint() {
    if (hintTime != 0 && gameTime - hintTime < 5) return;
    if (gameOver || gameOverDelay > 0) return;
    // In Classic a hint costs 5 seconds of the clock, so it needs 5 seconds left.
    if (gameMode == ModeClassic && gameTime + 5 >= 100 * timeFactor) return;
    eng::AudioEngine::shared().playEffect("sound/click.mp3");
    if (focusedHead) {
        focusedHead->stopAllActions();
        focusedHead->resumeNormal();
    }
    for (int c = 0; c < 8; ++c) {
        for (int r = 7; r >= 0; --r) {
            ZimbleHead* p = heads[c][r];
            if (!p || p->exchangeHead || p->moveState != 0) continue;
            if (predictCancelAllDirect(p, true) != 1) continue;
            p->focus();
            if (gameMode == ModeClassic) updateGameTime(5);
            hintTime = gameTime;
            return;
        }
    }
}

void ZimbleScene::updateGameTime(float delta) {
    gameTime += delta;
    lastActionTime += delta;
    if (alertSoundTime > 0) alertSoundTime += delta;
    if (alertBlinkTime > 0) alertBlinkTime += delta;
    if (hintTime > 0) hintTime += delta;
}

float ZimbleScene::scaledDuration(float base) const {
    float t = fastItem ? base * 0.85f : base;
    if (combo >= 10) t /= 1 + (std::min(combo, 50) - 9) / 120.0f;
    return t;
}
