#pragma once

#include "Classes/ZimbleRankLayer.h"
#include "Classes/ZimbleScene.h"

namespace eng {
class Scene;
class Sprite;
class LabelTTF;
}  // namespace eng

// The panel that closes a game: the score, the best score as it stood before, the pieces
// removed and the time played, shown one after another; a new best is saved at once and
// marked with a rocking award. The score goes to the leaderboard; the buttons lead to the main
// menu or to a new game of the same mode.
class ZimbleSummary : public ZimbleRankLayer {
  public:
    // A new scene holding one summary as its child with tag 0 (the game adds its summary to
    // its own scene instead).
    static eng::RefPtr<eng::Scene> scene(tagGameMode mode, int score, int elapsedTime,
                                         int clearedCount);
    static eng::RefPtr<ZimbleSummary> create(tagGameMode mode, int score, int elapsedTime,
                                             int clearedCount);
    ZimbleSummary(tagGameMode mode, int score, int elapsedTime, int clearedCount);

    // The buttons.
    void doMenu();
    void doRestart();
    // Handlers of the leaderboard and achievement screens; no button shows them.
    void doRanking();
    void doAchievement();

    // The timed steps scheduled by the constructor.
    void setScore(float);
    void setBest(float);
    void setPop(float);
    void setElapsedTime(float);
    void setAward(float);

    const char* className() const override { return "ZimbleSummary"; }
    void dumpFields(Json::Value& out) const override;

    tagGameMode gameMode = ModeClassic;
    int score = 0;
    int clearedCount = 0;
    int elapsedTime = 0;
    int best = 0;
    // The value labels once shown, and the award badge once added.
    eng::LabelTTF* scoreValue = nullptr;
    eng::LabelTTF* bestValue = nullptr;
    eng::LabelTTF* popValue = nullptr;
    eng::LabelTTF* timeValue = nullptr;
    eng::Sprite* awardSprite = nullptr;

  protected:
    ~ZimbleSummary() override = default;

  private:
    // Plays the step's sound and shows `text` right-aligned on the row at `y`.
    eng::LabelTTF* showValue(const std::string& text, float y);
};
