/*
 * Turns the numbers of a finished game into a results panel and records them. The constructor does
 * the lasting work at once: it builds the buttons and captions, stores a new best and reports the
 * score. The values themselves appear later through one-shot timers, half a second apart, so
 * leaving early loses only the display. The timed steps read the fields filled in by the
 * constructor, and they share one helper for the sound and the label.
 */
#include "Classes/ZimbleSummary.h"

#include <string>

#include "Classes/ZimbleCommon.h"
#include "Classes/ZimbleHttp.h"
#include "Classes/ZimbleLanguage.h"
#include "Classes/ZimbleUser.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/input/menu.h"
#include "engine/input/menu_item.h"
#include "engine/platform/director.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "jni/ZimbleJni.h"

namespace {

constexpr const char* kFont = "FrLt DFGirl.ttf";
constexpr const char* kStatisticsSound = "sound/statistics.mp3";

void click() { eng::AudioEngine::shared().playEffect("sound/click.mp3"); }

}  // namespace

eng::RefPtr<eng::Scene> ZimbleSummary::scene(tagGameMode mode, int score, int elapsedTime,
                                             int clearedCount) {
    auto scene = eng::Scene::create();
    scene->addChild(create(mode, score, elapsedTime, clearedCount).get(), 0, 0);
    return scene;
}

eng::RefPtr<ZimbleSummary> ZimbleSummary::create(tagGameMode mode, int score, int elapsedTime,
                                                 int clearedCount) {
    // The returned pointer takes over the reference the new object is born with, so the caller
    // must keep it or add it to a parent.
    return eng::RefPtr<ZimbleSummary>::adopt(
        new ZimbleSummary(mode, score, elapsedTime, clearedCount));
}

ZimbleSummary::ZimbleSummary(tagGameMode mode, int score, int elapsedTime, int clearedCount)
    : gameMode(mode), score(score), clearedCount(clearedCount), elapsedTime(elapsedTime) {
    showFullAds("gamegift");
    const eng::Size design = eng::Director::shared().winSize();
    const float cx = design.width / 2;
    const float cy = design.height / 2;

    if (auto background = eng::Sprite::create("summary/summary_background.png")) {
        background->setPosition(cx, cy);
        addChild(background.get(), -99);
    }

    std::vector<eng::MenuItem*> items;
    auto home = eng::MenuItemImage::create("summary/summary_home1.png", "summary/summary_home2.png",
                                           [this](eng::Node*) { doMenu(); });
    // A button whose pictures cannot be loaded is left out; the menu is still built with the other
    // one.
    if (home) {
        home->setPosition(cx - 90, cy - 110);
        items.push_back(home.get());
    }
    auto restart =
        eng::MenuItemImage::create("summary/summary_restart1.png", "summary/summary_restart2.png",
                                   [this](eng::Node*) { doRestart(); });
    if (restart) {
        restart->setPosition(cx - 30, cy - 111);
        items.push_back(restart.get());
    }
    auto menu = eng::Menu::createWithArray(items);
    menu->setPosition(0, 0);
    // Over the finished board the keys reach these two buttons only.
    menu->setKeyModal(true);
    addChild(menu.get(), 0);

    const char* keys[4] = {"summary.text.1", "summary.text.2", "summary.text.3", "summary.text.4"};
    // These heights are repeated in the timed steps that show the values, so a row must be moved
    // in both places.
    const float rows[4] = {75, 45, 15, -15};
    for (int i = 0; i < 4; ++i) {
        auto caption =
            eng::LabelTTF::create(ZimbleLanguage::sharedLanguage()->getText(keys[i]), kFont, 20);
        if (!caption) continue;
        // Captions start at 128 left of the centre and values end at 128 right of it, which makes
        // a block 256 wide.
        caption->setAnchorPoint({0, 0.5f});
        caption->setPosition(cx - 128, cy + rows[i]);
        if (i == 0) caption->setColor(eng::Color3B{255, 156, 0});
        addChild(caption.get());
    }

    // The steps run at 1.0, 1.5, 2.0 and 2.5 seconds, in the order of the rows. The 0 only fills
    // the handlers' unused float parameter.
    scheduleOnce([this] { setScore(0); }, 1.0f, "setScore");
    scheduleOnce([this] { setBest(0); }, 1.5f, "setBest");
    scheduleOnce([this] { setPop(0); }, 2.0f, "setPop");
    scheduleOnce([this] { setElapsedTime(0); }, 2.5f, "setElapsedTime");

    ZimbleUser* user = ZimbleUser::sharedUser();
    // Points at the profile field for this mode. Any mode other than these two has none: its best
    // shows as 0 and no award or save follows.
    int* stored = mode == ModeClassic ? &user->mode1Best
                  : mode == ModeBlitz ? &user->mode2Best
                                      : nullptr;
    // Copied before the field is overwritten, so the panel shows the record that was there to
    // beat. With 1000 stored and a score of 1500, the row reads 1000, the profile gets 1500 and
    // the award is scheduled. An equal score counts as no new best.
    best = stored ? *stored : 0;
    if (stored && *stored < score) {
        scheduleOnce([this] { setAward(0); }, 3.0f, "setAward");
        *stored = score;
        user->writeFile();
    }
    // Reported for every result, whether or not it beat the best.
    updateLeaderboard(mode, score);
    // Every finished game goes to the online ranking too, when the game has a service to use.
    if (!ZimbleHttp::endpoint().empty()) ZimbleHttp::sharedHttp()->callURL(mode, score);
}

// The sound plays even if the label cannot be created, in which case null is returned and the row
// stays empty. Otherwise the parent owns the label and the returned pointer is only for looking at
// it.
eng::LabelTTF* ZimbleSummary::showValue(const std::string& text, float y) {
    eng::AudioEngine::shared().playEffect(kStatisticsSound);
    const eng::Size design = eng::Director::shared().winSize();
    auto label = eng::LabelTTF::create(text, kFont, 20);
    if (!label) return nullptr;
    // Anchored at its right edge, so longer numbers grow to the left and the column stays aligned.
    label->setAnchorPoint({1, 0.5f});
    label->setPosition(design.width / 2 + 128, design.height / 2 + y);
    addChild(label.get());
    return label.get();
}

void ZimbleSummary::setScore(float) { scoreValue = showValue(std::to_string(score), 75); }

void ZimbleSummary::setBest(float) { bestValue = showValue(std::to_string(best), 45); }

void ZimbleSummary::setPop(float) { popValue = showValue(std::to_string(clearedCount), 15); }

void ZimbleSummary::setElapsedTime(float) {
    timeValue = showValue(std::to_string(elapsedTime) + "s", -15);
}

void ZimbleSummary::setAward(float) {
    eng::AudioEngine::shared().playEffect(kStatisticsSound);
    auto award = eng::Sprite::create("summary/summary_award.png");
    if (!award) return;
    const eng::Size design = eng::Director::shared().winSize();
    award->setAnchorPoint({0.7f, 0.5f});
    // At 60 the badge sits halfway between the score row at 75 and the best row at 45.
    award->setPosition(design.width / 2 + 128, design.height / 2 + 60);
    addChild(award.get());
    // The turns of 15, -30 and 15 degrees add up to zero, so the badge is upright again after 0.9
    // seconds and does not drift however long it rocks.
    award->runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::RotateBy::create(0.3f, 15), eng::RotateBy::create(0.3f, -30),
                               eng::RotateBy::create(0.3f, 15)})));
    awardSprite = award.get();
}

void ZimbleSummary::doMenu() {
    eng::AudioEngine::shared().stopBackgroundMusic();
    click();
    ZimbleCommon::showMenu();
}

// Uses the mode kept from the finished game, so the new one is of the same kind.
void ZimbleSummary::doRestart() {
    eng::AudioEngine::shared().stopBackgroundMusic();
    click();
    ZimbleCommon::restartGame(gameMode);
}

void ZimbleSummary::doRanking() {
    click();
    showLeaderboards(gameMode);
}

void ZimbleSummary::doAchievement() {
    click();
    showAchievements();
}

void ZimbleSummary::dumpFields(Json::Value& out) const {
    ZimbleRankLayer::dumpFields(out);
    out["gameMode"] = static_cast<int>(gameMode);
    out["score"] = score;
    out["best"] = best;
    out["clearedCount"] = clearedCount;
    out["elapsedTime"] = elapsedTime;
    Json::Value shown(Json::objectValue);
    // A value not shown yet is dumped as null, which keeps it apart from a label that shows 0.
    auto text = [](const eng::LabelTTF* label) {
        return label ? Json::Value(label->string()) : Json::Value(Json::nullValue);
    };
    shown["score"] = text(scoreValue);
    shown["best"] = text(bestValue);
    shown["pop"] = text(popValue);
    shown["elapsedTime"] = text(timeValue);
    out["shown"] = shown;
    out["award"] = awardSprite != nullptr;
}
