#include "desktop/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Classes/ZimbleMenu.h"
#include "Classes/ZimbleScene.h"
#include "desktop/autoplay_board.h"
#include "engine/base/log.h"
#include "engine/platform/backend.h"
#include "engine/platform/director.h"
#include "engine/scene/scene.h"

namespace {

// Buttons, design points (320 x 512, origin bottom left).
const eng::Vec2 kClassic(80, 206), kBlitz(240, 206);
const eng::Vec2 kPause(34, 78), kHint(287, 78);
const eng::Vec2 kQuitNo(125, 236);
const eng::Vec2 kResume(82, 291);  // on the pause panel, where there is one
const eng::Vec2 kSummaryHome(70, 146), kSummaryRestart(130, 145);

constexpr double kFrameRate = 60;
// Frames without input after which a board must have come to rest, cascades and all.
constexpr long kQuietFrames = 6 * 60;
// Longest a game may run before the bot calls it stuck, and the menu may take to start one.
constexpr long kGameFrames = 20 * 60 * 60;
constexpr long kMenuFrames = 20 * 60;

eng::Node* runningLayer() {
    eng::Scene* scene = eng::Director::shared().runningScene();
    return scene ? scene->getChildByTag(0) : nullptr;
}

// The runner makes the bot through this when it is started with --autoplay.
const bool kAutoplayRegistered = [] {
    setAutoplayFactory([](eng::Backend& backend, const RunnerOptions& o) {
        Autoplay::Options options;
        options.games = o.games;
        options.swapsPerSecond = o.swapsPerSecond;
        options.seed = o.seed;
        return std::unique_ptr<FrameDriver>(new Autoplay(backend, options));
    });
    return true;
}();

}  // namespace

Autoplay::Autoplay(eng::Backend& backend, const Options& options)
    : backend_(backend), options_(options), rng_(options.seed) {}

double Autoplay::uniform(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng_);
}

bool Autoplay::chance(double p) { return uniform(0, 1) < p; }

eng::Vec2 Autoplay::jitter(eng::Vec2 p, float by) {
    return p + eng::Vec2(float(uniform(-by, by)), float(uniform(-by, by)));
}

void Autoplay::after(long frames, std::function<void()> action) {
    steps_.push_back({frames, std::move(action)});
}

void Autoplay::tap(eng::Vec2 at) {
    after(0, [this, at] { backend_.touchDown(at); });
    after(1 + long(uniform(0, 4)), [this, at] { backend_.touchUp(at); });
}

void Autoplay::drag(eng::Vec2 from, eng::Vec2 to, int moves) {
    after(0, [this, from] { backend_.touchDown(from); });
    for (int i = 1; i <= moves; ++i) {
        eng::Vec2 p = i == moves ? to : from + (to - from) * (float(i) / float(moves));
        after(1, [this, p] { backend_.touchMove(p); });
    }
    after(1, [this, to] { backend_.touchUp(to); });
}

std::string Autoplay::summary() const {
    char line[200];
    std::snprintf(line, sizeof line,
                  "autoplay: %d games, %.1f game-seconds (%.3f game-hours), %ld frames, seed %llu",
                  gamesPlayed_, gameSeconds_, gameSeconds_ / 3600, frame_,
                  static_cast<unsigned long long>(options_.seed));
    return line;
}

bool Autoplay::check(ZimbleScene* game, bool quiet) {
    std::string faults = autoplay::restFaults(game, quiet);
    if (faults.empty()) return true;
    fail(faults);
    return false;
}

Autoplay::Status Autoplay::beforeFrame() {
    if (!error_.empty()) return Status::Failed;
    ++frame_;
    // The hand first: pending input goes out at its frame.
    if (!steps_.empty()) {
        Step& s = steps_.front();
        if (s.frames > 0) {
            --s.frames;
        } else {
            // This step and every one due at once (frames 0) go out together; a step
            // without an action is the hand at rest.
            do {
                auto action = std::move(steps_.front().action);
                steps_.pop_front();
                if (action) {
                    action();
                    lastInputFrame_ = frame_;
                }
            } while (!steps_.empty() && steps_.front().frames == 0);
        }
        return Status::NeedFrame;
    }
    eng::Node* layer = runningLayer();
    if (auto* game = dynamic_cast<ZimbleScene*>(layer)) {
        onGame(game);
        if (frame_ - gameStartFrame_ > kGameFrames) fail("the game has run 20 minutes");
    } else {
        if (dynamic_cast<ZimbleMenu*>(layer)) {
            if (gamesPlayed_ >= options_.games) return Status::Finished;
            onMenu();
        } else if (layer) {
            // Another screen (the story, the tutorial): look at it a while, then tap on.
            after(long(uniform(60, 180)), nullptr);
            tap(jitter(eng::Vec2(160, 256), 40));
        }
        if (frame_ - gameStartFrame_ > kMenuFrames + kGameFrames)
            fail("no game has started for 20 minutes");
    }
    return error_.empty() ? Status::NeedFrame : Status::Failed;
}

void Autoplay::fail(const std::string& what) {
    error_ =
        "seed " + std::to_string(options_.seed) + " frame " + std::to_string(frame_) + ": " + what;
    eng::log("Autoplay: %s", error_.c_str());
}

void Autoplay::onMenu() {
    currentGame_ = nullptr;
    // Classic first, then by turns; now and then a look around first.
    if (chance(0.3)) after(long(uniform(10, 60)), nullptr);
    tap(jitter(gamesStarted_ % 2 == 0 ? kClassic : kBlitz, 15));
    ++gamesStarted_;
    after(30, nullptr);
}

void Autoplay::onGame(ZimbleScene* game) {
    if (game != currentGame_) {
        // A new game (from the menu or the summary's restart).
        currentGame_ = game;
        currentCounted_ = false;
        gameStartFrame_ = frame_;
        pausedByBot_ = false;
        nextMoveFrame_ = frame_ + long(uniform(30, 150));
    }
    if (game->summaryLayer) {
        if (!currentCounted_) {
            currentCounted_ = true;
            ++gamesPlayed_;
            gameSeconds_ += game->playTime;
            // Let the summary slide in and count up, then leave by home or restart.
            after(long(uniform(90, 240)), nullptr);
            bool again = gamesPlayed_ < options_.games && chance(0.25);
            tap(jitter(again ? kSummaryRestart : kSummaryHome, 6));
            if (again) ++gamesStarted_;
            after(30, nullptr);
        } else {
            // The tap missed or the summary was still moving: try home again.
            after(60, nullptr);
            tap(kSummaryHome);
        }
        return;
    }
    if (pausedByBot_) {
        // Resume after a while, through whichever pause there is: the pause button again
        // (it toggles while there is no panel), then the panel's resume button, then back.
        const long since = frame_ - pausedAtFrame_;
        if (since < 60) return;
        if (!game->frozen) {
            pausedByBot_ = false;
            return;
        }
        if (since > 900) {
            fail("the game stays paused");
            return;
        }
        switch ((since - 60) % 180) {
            case 0:
                tap(kPause);
                break;
            case 60:
                tap(jitter(kResume, 4));
                break;
            case 120:
                after(0, [this] { backend_.backKey(); });
                break;
            default:
                break;
        }
        return;
    }
    if (game->quitMenu) {
        after(long(uniform(10, 40)), nullptr);
        tap(jitter(kQuitNo, 5));
        return;
    }
    // Every frame at rest is checked; a board left alone long enough must be at rest.
    const bool still = !game->frozen && !game->gameOver && game->gameOverDelay <= 0;
    if (!still) runningSince_ = frame_;
    const bool quiet = frame_ - std::max(lastInputFrame_, runningSince_) >= kQuietFrames;
    if (still && (quiet || game->allReady()) && !check(game, quiet)) return;
    if (game->frozen || game->gameOver || game->gameOverDelay > 0) return;
    if (game->playTime >= options_.maxPlaySeconds) return;  // let the clock run out
    if (frame_ < nextMoveFrame_) return;
    playMove(game);
    double gap = kFrameRate / std::max(0.01, options_.swapsPerSecond);
    nextMoveFrame_ = frame_ + std::max(1L, std::lround(gap * uniform(0.5, 1.5)));
}

void Autoplay::playMove(ZimbleScene* game) {
    const double roll = uniform(0, 1);
    if (roll < 0.02) {
        tap(jitter(kHint, 6));
        return;
    }
    if (roll < 0.035) {
        tap(jitter(kPause, 6));
        pausedByBot_ = true;
        pausedAtFrame_ = frame_ + long(uniform(0, 120));
        return;
    }
    if (roll < 0.045) {
        after(0, [this] { backend_.backKey(); });
        return;
    }
    if (roll < 0.06) {
        // A rest long enough for the board to settle: the next at-rest frame is a quiet one.
        nextMoveFrame_ = frame_ + kQuietFrames + 30;
        return;
    }
    std::vector<autoplay::Swap> swaps = autoplay::legalSwaps(game);
    if (swaps.empty() || roll < 0.2) swaps = autoplay::anySwaps(game);
    if (swaps.empty()) return;
    const autoplay::Swap s = swaps[size_t(uniform(0, double(swaps.size()))) % swaps.size()];
    static constexpr int kColumnStep[4] = {0, 1, 0, -1};
    static constexpr int kRowStep[4] = {1, 0, -1, 0};
    eng::Vec2 from = autoplay::cellCentre(game, s.c, s.r);
    eng::Vec2 dir(static_cast<float>(kColumnStep[s.direction]),
                  static_cast<float>(kRowStep[s.direction]));
    // Either piece of the pair may be the one dragged.
    if (chance(0.5)) {
        from = from + dir * 40.0f;
        dir = dir * -1.0f;
    }
    if (chance(0.15)) {
        // Tap one piece, then its neighbour.
        tap(jitter(from, 8));
        after(long(uniform(3, 20)), nullptr);
        tap(jitter(from + dir * 40.0f, 8));
        return;
    }
    const float reach = float(uniform(24, 44));
    drag(jitter(from, 6), from + dir * reach, 1 + int(uniform(0, 8)));
}
