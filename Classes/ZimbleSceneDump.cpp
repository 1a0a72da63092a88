// The game scene's observable state for the runner's dump: every field and the board.
#include <json/value.h>

#include "Classes/ZimbleCombo.h"
#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleScene.h"
#include "Classes/ZimbleUser.h"

namespace {

// Turns the state of the scene into JSON. ZimbleScene::dumpFields lets its base class write first,
// then adds its own values, the combo display, the flow fields, the board and the player's profile
// to the same object. Most scene objects appear only as true or false for being there, while
// pieces are written out cell by cell through the small helpers.
Json::Value point(eng::Vec2 p) {
    Json::Value v(Json::arrayValue);
    v.append(p.x);
    v.append(p.y);
    return v;
}

// Gives [column, row], or null when there is no piece or it has no coor yet, so a null focusedHead
// needs no test at the call.
Json::Value cellOf(const ZimbleHead* p) {
    if (!p || !p->coor) return Json::Value(Json::nullValue);
    Json::Value v(Json::arrayValue);
    v.append(p->coor->x);
    v.append(p->coor->y);
    return v;
}

// The tests are independent, so a piece can list several badges; with none the result is an empty
// array, not null.
Json::Value dumpBadges(const ZimbleHead* p) {
    Json::Value badges(Json::arrayValue);
    if (p->sugarSprite) badges.append("sugar");
    if (p->multipleSprite) badges.append("multiple");
    if (p->bombSprite) badges.append("bomb");
    return badges;
}

}  // namespace

// Sets its keys one by one and leaves others in out alone, so it works on an empty value as well
// as on one already in use.
void dumpProfileFields(Json::Value& out) {
    const ZimbleUser* u = ZimbleUser::sharedUser();
    out["watchedStory"] = u->watchedStory;
    out["likeUser"] = u->likeUser;
    out["isRefuseGoogle"] = u->refuseGoogle();
    out["isLoginGoogle"] = u->loginGoogle();
    out["volume"] = u->volume;
    out["sfx"] = u->sfx;
    out["lastUpdate"] = u->lastUpdate;
    out["sinceDate"] = u->sinceDate;
    // Made as an array from the start: without entries the dump shows [] where a default
    // Json::Value would show null.
    Json::Value submits(Json::arrayValue);
    for (const ZimbleScore* s : u->submitScores) {
        Json::Value e;
        e["level"] = s->level;
        e["score"] = s->score;
        e["sinceDate"] = s->sinceDate;
        submits.append(e);
    }
    out["submitScores"] = submits;
    Json::Value records(Json::arrayValue);
    for (const ZimbleStageData* s : u->scoreRecords) {
        Json::Value e;
        e["level"] = s->level;
        e["score"] = s->score;
        e["sinceDate"] = s->sinceDate;
        records.append(e);
    }
    out["scoreRecords"] = records;
    out["mode1Item1"] = u->mode1Item1;
    out["mode1Item2"] = u->mode1Item2;
    out["mode1Item3"] = u->mode1Item3;
    out["mode1Item4"] = u->mode1Item4;
    out["mode1Rank"] = u->mode1Rank;
    out["mode2Rank"] = u->mode2Rank;
    out["mode3Rank"] = u->mode3Rank;
    out["mode1Best"] = u->mode1Best;
    out["mode2Best"] = u->mode2Best;
    out["mode3Best"] = u->mode3Best;
    out["coin"] = u->coin;
    out["pop"] = u->pop;
    out["achievement"] = u->achievement;
}

void ZimbleScene::dumpFields(Json::Value& out) const {
    // The base class goes first, so a key written by both ends up with this class's value.
    ZimbleRankLayer::dumpFields(out);
    // Written as a number, so the dump changes if the values of the mode type are reordered.
    out["gameMode"] = static_cast<int>(gameMode);
    out["level"] = level;
    out["gameTime"] = gameTime;
    out["timeFactor"] = timeFactor;
    out["playTime"] = playTime;
    out["lastActionTime"] = lastActionTime;
    out["levelUpDelay"] = levelUpDelay;
    out["gameOverDelay"] = gameOverDelay;
    out["noMoveDelay"] = noMoveDelay;
    out["alertSoundTime"] = alertSoundTime;
    out["alertBlinkTime"] = alertBlinkTime;
    out["hintTime"] = hintTime;
    out["noMoreMove"] = noMoreMove;
    out["levelUpShown"] = levelUpShown;
    out["frozen"] = frozen;
    out["gameOver"] = gameOver;
    // Only the presence of the layer is written; a pointer value would differ from run to run.
    out["optionLayer"] = optionLayer != nullptr;
    out["summaryLayer"] = summaryLayer != nullptr;
    out["signedIn"] = signedIn;
    out["score"] = score;
    out["combo"] = combo;
    out["comboTime"] = comboTime;
    out["multiple"] = multiple;
    out["multipleReady"] = multipleReady;
    Json::Value clears(Json::arrayValue);
    // The pointer is tested in the loop condition, so a scene without the counters gives an empty
    // array; otherwise all 200 entries are written.
    for (int i = 0; clearsPerSecond && i < 200; ++i) clears.append(clearsPerSecond[i]);
    out["clearsPerSecond"] = clears;
    out["energyCount"] = energyCount;
    out["energyTime"] = energyTime;
    out["clearedCount"] = clearedCount;
    out["bombItem"] = bombItem;
    out["fastItem"] = fastItem;
    out["itemIcon1"] = itemIcon1 != nullptr;
    out["itemIcon2"] = itemIcon2 != nullptr;
    out["itemIcon3"] = itemIcon3 != nullptr;
    out["focusedHead"] = cellOf(focusedHead);
    out["pieceBatch"] = pieceBatch != nullptr;
    out["specialBatch"] = specialBatch != nullptr;
    out["comboBatch"] = comboBatch != nullptr;
    out["comboLayer"] = comboLayer != nullptr;
    out["boardSprite"] = boardSprite != nullptr;
    out["timeBar"] = timeBar != nullptr;
    out["clockSprite"] = clockSprite != nullptr;
    out["blazingSprite"] = blazingSprite != nullptr;
    out["scorePanel"] = scorePanel != nullptr;
    out["scoreLabel"] = scoreLabel != nullptr;
    out["sugarPanel"] = sugarPanel != nullptr;
    out["sugarLabel"] = sugarLabel != nullptr;
    out["levelLabel"] = levelLabel != nullptr;
    out["multipleBadge"] = multipleBadge != nullptr;
    out["multipleLabel"] = multipleLabel != nullptr;
    out["BAR_Y_POSITION"] = BAR_Y_POSITION;
    // The combo display is off the stage (its digits are comboBatch's children): its own state.
    if (comboLayer) {
        // The display writes into its own value, so its keys cannot overwrite the scene's. Without
        // a combo layer the key is left out altogether.
        Json::Value shown;
        comboLayer->dumpFields(shown);
        out["comboDisplay"] = shown;
    }
    dumpFlowFields(out);

    // Rows top (7) first, columns 0..7, as the script's board command writes them.
    Json::Value board(Json::arrayValue);
    // The outer array runs opposite to the row index: board[0][3] in the dump is heads[3][7], and
    // board[7][3] is heads[3][0].
    for (int r = 7; r >= 0; --r) {
        Json::Value row(Json::arrayValue);
        for (int c = 0; c < 8; ++c) {
            const ZimbleHead* p = heads[c][r];
            if (!p) {
                // An empty cell still takes its place as null; skipping it would shift the later
                // columns of the row.
                row.append(Json::Value(Json::nullValue));
                continue;
            }
            Json::Value cell;
            cell["type"] = p->type;
            cell["specialType"] = p->specialType;
            // 0 is at rest, 1 waiting to form or to be removed, 2 falling, 3 marked for removal
            // and 4 leaving.
            cell["moveState"] = p->moveState;
            cell["touchState"] = p->touchState;
            // Tells only that the piece is linked to a partner, not which one.
            cell["exchangeHead"] = p->exchangeHead != nullptr;
            // Taken from the piece itself, so a piece whose coor disagrees with its place in the
            // grid shows up in the dump.
            cell["coor"] = cellOf(p);
            // The home, not the place on screen: dropHead lowers it by 40 as a fall step starts,
            // so a falling piece is shown where it will land.
            cell["homePosition"] = point(p->homePosition);
            cell["badges"] = dumpBadges(p);
            row.append(cell);
        }
        board.append(row);
    }
    out["board"] = board;
    // The profile goes under its own key, apart from scene values such as score.
    Json::Value profile;
    dumpProfileFields(profile);
    out["profile"] = profile;
}
