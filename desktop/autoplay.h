#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>

#include "desktop/frame_driver.h"
#include "engine/base/types.h"

namespace eng {
class Backend;
}
class ZimbleScene;

// The playing bot: plays whole games of both modes the way a player does, through the
// backend's touch and key input only (drags between neighbouring cells, taps on the buttons,
// the back key; a story or tutorial on the way is tapped through). Most swaps are ones the board's
// look-ahead calls legal, some are random (so swaps are rejected and special pieces form and fire);
// now and then it asks for a hint, pauses and resumes, and presses back and answers no. Whenever
// the board is at rest it checks the board; the first fault stops it. The runner drives it frame by
// frame.
class Autoplay : public FrameDriver {
  public:
    struct Options {
        int games = 1;               // whole games to play, alternating Classic and Blitz
        double swapsPerSecond = 2;   // how fast the hand moves
        uint64_t seed = 1;           // the bot's own draws (the game's come from the runner)
        double maxPlaySeconds = 60;  // game time of play, after which the bot lets it run out
    };

    Autoplay(eng::Backend& backend, const Options& options);

    // Does the bot's work due before the next frame.
    Status beforeFrame() override;

    // "seed 7 frame 1234: (3, 4) is not at rest" once a check has failed.
    const std::string& error() const { return error_; }
    int gamesPlayed() const { return gamesPlayed_; }
    // Game time of the finished games, seconds.
    double gameSeconds() const { return gameSeconds_; }
    long frames() const { return frame_; }
    // One line of figures for the end of a run.
    std::string summary() const;
    std::string report() const override { return error_.empty() ? summary() : error_; }

  private:
    // One input event or a pause of the hand, `frames` frames after the previous one.
    struct Step {
        long frames = 0;
        std::function<void()> action;
    };
    void after(long frames, std::function<void()> action);
    void tap(eng::Vec2 at);
    void drag(eng::Vec2 from, eng::Vec2 to, int moves);
    void onMenu();
    void onGame(ZimbleScene* game);
    void playMove(ZimbleScene* game);
    bool check(ZimbleScene* game, bool quiet);
    // Stops the run with `what` as the fault.
    void fail(const std::string& what);
    double uniform(double lo, double hi);
    bool chance(double p);
    eng::Vec2 jitter(eng::Vec2 p, float by);

    eng::Backend& backend_;
    Options options_;
    std::mt19937_64 rng_;
    std::deque<Step> steps_;
    long frame_ = 0;
    long lastInputFrame_ = 0;
    long runningSince_ = 0;  // since when the game has run unfrozen
    long nextMoveFrame_ = 0;
    long gameStartFrame_ = 0;  // when the current game started (or the last one did)
    int gamesStarted_ = 0;
    int gamesPlayed_ = 0;
    double gameSeconds_ = 0;
    ZimbleScene* currentGame_ = nullptr;  // the game being played, while it runs
    bool currentCounted_ = false;
    bool pausedByBot_ = false;
    long pausedAtFrame_ = 0;
    std::string error_;
};
