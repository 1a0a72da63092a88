#include "Classes/ZimbleUser.h"

#include <json/writer.h>
#include <sys/stat.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Classes/ZimbleCommon.h"
#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/files/json_reader.h"

namespace {

const char* const kFileName = "user.json";
// Where a profile that could not be loaded is kept, so that its data can still be recovered.
const char* const kBrokenSuffix = ".broken";
constexpr size_t kAchievementCount = 14;

// The conversions below never throw: a value of the wrong kind keeps the field and is logged.
void readBool(const Json::Value& obj, const char* key, bool& out) {
    const Json::Value& v = obj[key];
    if (v.isNull()) return;
    if (v.isConvertibleTo(Json::booleanValue)) {
        out = v.asBool();
    } else {
        eng::logWarning("user.json: \"%s\" is not a boolean; kept %d", key, out);
    }
}

void readFloat(const Json::Value& obj, const char* key, float& out) {
    const Json::Value& v = obj[key];
    if (v.isNull()) return;
    if (!v.isConvertibleTo(Json::realValue)) {
        eng::logWarning("user.json: \"%s\" is not a number; kept %g", key, out);
        return;
    }
    // A number too large for a float would load as infinity and could never be saved again.
    const double d = v.asDouble();
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) {
        eng::logWarning("user.json: \"%s\" is out of range; kept %g", key, out);
        return;
    }
    out = static_cast<float>(d);
}

// What is saved for a float field: never a non-finite number, which no reader would take back.
double savedFloat(float value, float fallback, const char* key) {
    if (std::isfinite(value)) return value;
    eng::logWarning("user.json: \"%s\" is not a finite number; saved as %g", key, fallback);
    return fallback;
}

// Moves the unreadable file at `path` aside (replacing an older one) so that a new profile can
// take its place without destroying it.
void moveAside(const std::string& path) {
    const std::string kept = path + kBrokenSuffix;
    if (std::rename(path.c_str(), kept.c_str()) != 0 &&
        (errno == EISDIR || errno == ENOTDIR || errno == ENOTEMPTY || errno == EEXIST)) {
        // The older kept entry is of the other kind (file against folder); only an empty
        // folder or a plain file is ever removed for it.
        if (std::remove(kept.c_str()) == 0) std::rename(path.c_str(), kept.c_str());
    }
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        eng::logWarning("user.json: could not keep the unreadable profile as %s: %s", kept.c_str(),
                        std::strerror(errno));
    } else {
        eng::logWarning("user.json: the unreadable profile is kept as %s", kept.c_str());
    }
}

// Keeps a copy of a profile that did not parse; the file itself stays until the next save.
void keepCopy(const std::string& path, const std::string& text) {
    const std::string kept = path + kBrokenSuffix;
    if (eng::FileUtils::writeFileAtomically(kept, text)) {
        eng::logWarning("user.json: a copy of the damaged profile is kept as %s", kept.c_str());
    } else {
        eng::logWarning("user.json: could not keep a copy of the damaged profile");
    }
}

void readInt(const Json::Value& obj, const char* key, int& out) {
    const Json::Value& v = obj[key];
    if (v.isNull()) return;
    if (v.isConvertibleTo(Json::intValue)) {
        out = v.asInt();
    } else {
        eng::logWarning("user.json: \"%s\" is not a 32-bit integer; kept %d", key, out);
    }
}

void readString(const Json::Value& obj, const char* key, std::string& out) {
    const Json::Value& v = obj[key];
    if (v.isNull()) return;
    if (v.isConvertibleTo(Json::stringValue)) {
        out = v.asString();
    } else {
        eng::logWarning("user.json: \"%s\" is not a string; kept \"%s\"", key, out.c_str());
    }
}

void clampAtZero(int& value) {
    if (value < 0) value = 0;
}

// `root` as the next start will read it once it has been saved: text that is not valid UTF-8
// is written with replacement characters, which are longer. Loading that form from the start
// keeps a save from changing what the next start loads (a level name could outgrow its field).
Json::Value asSaved(const Json::Value& root) {
    Json::Value again;
    if (!eng::parseJson(Json::StyledWriter().write(root), again)) return root;
    return again;
}

std::string levelName(int level) {
    char name[128];
    std::snprintf(name, sizeof name, "level_%d", level);
    return name;
}

}  // namespace

ZimbleStageData::ZimbleStageData() { std::memset(level, 0, sizeof level); }

ZimbleUser* ZimbleUser::sharedUser() {
    // A function-local static: the activity's thread may be the first to ask.
    static ZimbleUser* const user = [] {
        auto* u = new ZimbleUser();
        u->init();
        return u;
    }();
    return user;
}

ZimbleUser::~ZimbleUser() {
    for (ZimbleScore* s : submitScores) delete s;
    for (ZimbleStageData* d : scoreRecords) delete d;
}

std::string ZimbleUser::filePath() {
    const std::string dir = eng::FileUtils::shared().writablePath();
    return dir.empty() ? std::string() : dir + kFileName;
}

void ZimbleUser::init() {
    const std::string path = filePath();
    std::string text, why;
    eng::ReadStatus status = eng::ReadStatus::Missing;
    if (path.empty()) {
        eng::logWarning("user.json: no folder to keep the profile in; progress will not be saved");
    } else {
        eng::FileUtils::removeStaleTemporaries(path);
        status = eng::FileUtils::readRegularFile(path, text, &why);
    }
    if (status == eng::ReadStatus::Ok) {
        eng::log("EXISTING USER");
        Json::Value root;
        std::string error;
        if (!eng::parseJson(text, root, &error)) {
            ENG_ASSERT(false, "Json::Reader Parse error!");
            eng::logWarning("user.json: %s", error.c_str());
            keepCopy(path, text);
        }
        root = asSaved(root);
        eng::logLine(root.toStyledString());
        load(root);
        std::lock_guard lock(saveMutex_);
        saved_ = toJson(lastUpdate);
        return;
    }
    if (status != eng::ReadStatus::Missing) {
        eng::logWarning("user.json: cannot read %s: %s", path.c_str(), why.c_str());
        moveAside(path);
    }

    eng::log("NEW USER");
    watchedStory = likeUser = isRefuseGoogle = isLoginGoogle = false;
    volume = sfx = 0.5f;
    lastUpdate = sinceDate = ZimbleCommon::now("%c");
    achievement.assign(kAchievementCount, 'N');
    mode1Item1 = mode1Item2 = mode1Item3 = mode1Item4 = 0;
    mode1Rank = mode2Rank = mode3Rank = 0;
    mode1Best = mode2Best = mode3Best = 0;
    coin = pop = 0;
    writeFile();
}

void ZimbleUser::load(const Json::Value& parsed) {
    // Only an object has members; anything else loads as an empty profile file would.
    static const Json::Value kEmpty(Json::objectValue);
    if (!parsed.isObject() && !parsed.isNull()) {
        eng::logWarning("user.json: the root is not an object; nothing loaded");
    }
    const Json::Value& root = parsed.isObject() ? parsed : kEmpty;

    readBool(root, "watchedStory", watchedStory);
    readBool(root, "likeUser", likeUser);
    readBool(root, "isRefuseGoogle", isRefuseGoogle);
    readBool(root, "isLoginGoogle", isLoginGoogle);
    readFloat(root, "volume", volume);
    readFloat(root, "sfx", sfx);
    readString(root, "lastUpdate", lastUpdate);
    readString(root, "sinceDate", sinceDate);
    readString(root, "achievement", achievement);

    loadSubmitScores(root["submitScore"]);
    loadScoreRecords(root["scoreRecord"]);

    int* const clamped[] = {&mode1Item1, &mode1Item2, &mode1Item3, &mode1Item4, &mode1Rank,
                            &mode2Rank,  &mode3Rank,  &mode1Best,  &mode2Best,  &mode3Best};
    const char* const keys[] = {"mode1_item1", "mode1_item2", "mode1_item3", "mode1_item4",
                                "mode1_rank",  "mode2_rank",  "mode3_rank",  "mode1_best",
                                "mode2_best",  "mode3_best"};
    for (size_t i = 0; i < std::size(keys); ++i) readInt(root, keys[i], *clamped[i]);
    for (int* field : clamped) clampAtZero(*field);

    if (achievement.size() < kAchievementCount) achievement.resize(kAchievementCount, 'N');

    // Read after the clamp on purpose: negative coins or pops stay as they are.
    readInt(root, "coin", coin);
    readInt(root, "pop", pop);
}

void ZimbleUser::loadSubmitScores(const Json::Value& list) {
    if (!list.isArray()) return;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& entry = list[i];
        if (!entry.isObject()) {
            eng::logWarning("user.json: submitScore[%u] is not an object; skipped", i);
            continue;
        }
        auto* score = new ZimbleScore();
        readInt(entry, "level", score->level);
        readInt(entry, "score", score->score);
        readString(entry, "sinceDate", score->sinceDate);
        submitScores.push_back(score);
    }
}

void ZimbleUser::loadScoreRecords(const Json::Value& list) {
    if (!list.isArray()) return;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& entry = list[i];
        if (!entry.isObject()) {
            eng::logWarning("user.json: scoreRecord[%u] is not an object; skipped", i);
            continue;
        }
        // A record is only ever looked up by its "level_<n>" name, so one whose name is not a
        // string, or too long for the name field, could never be found: it is dropped.
        const Json::Value& name = entry["level"];
        if (!name.isString()) {
            eng::logWarning("user.json: scoreRecord[%u] has no level name; skipped", i);
            continue;
        }
        const std::string text = name.asString();
        auto* record = new ZimbleStageData();
        if (text.size() >= sizeof record->level) {
            eng::logWarning(
                "user.json: scoreRecord[%u] level name of %zu characters is too long; skipped", i,
                text.size());
            delete record;
            continue;
        }
        std::memcpy(record->level, text.data(), text.size());
        readInt(entry, "score", record->score);
        readString(entry, "sinceDate", record->sinceDate);
        scoreRecords.push_back(record);
    }
}

Json::Value ZimbleUser::toJson(const std::string& saveTime) const {
    Json::Value root(Json::objectValue);
    root["watchedStory"] = watchedStory;
    root["likeUser"] = likeUser;
    root["isRefuseGoogle"] = isRefuseGoogle;
    root["isLoginGoogle"] = isLoginGoogle;
    root["volume"] = savedFloat(volume, 0.5f, "volume");
    root["sfx"] = savedFloat(sfx, 0.5f, "sfx");
    root["lastUpdate"] = saveTime;
    root["sinceDate"] = sinceDate;
    root["achievement"] = achievement;

    Json::Value scores(Json::arrayValue);
    for (const ZimbleScore* s : submitScores) {
        Json::Value entry(Json::objectValue);
        entry["level"] = s->level;
        entry["score"] = s->score;
        entry["sinceDate"] = s->sinceDate;
        scores.append(entry);
    }
    root["submitScore"] = scores;

    Json::Value records(Json::arrayValue);
    for (const ZimbleStageData* d : scoreRecords) {
        Json::Value entry(Json::objectValue);
        entry["level"] = d->level;
        entry["score"] = d->score;
        entry["sinceDate"] = d->sinceDate;
        records.append(entry);
    }
    root["scoreRecord"] = records;

    root["mode1_item1"] = mode1Item1;
    root["mode1_item2"] = mode1Item2;
    root["mode1_item3"] = mode1Item3;
    root["mode1_item4"] = mode1Item4;
    root["mode1_rank"] = mode1Rank;
    root["mode2_rank"] = mode2Rank;
    root["mode3_rank"] = mode3Rank;
    root["mode1_best"] = mode1Best;
    root["mode2_best"] = mode2Best;
    root["mode3_best"] = mode3Best;
    root["coin"] = coin;
    root["pop"] = pop;
    return root;
}

void ZimbleUser::writeFile() {
    std::lock_guard lock(saveMutex_);
    saved_ = toJson(ZimbleCommon::now("%c"));
    writeJson(saved_);
}

void ZimbleUser::writeJson(const Json::Value& root) {
    // The styled writer gives the file's layout: sorted members, three-space indents.
    const std::string text = Json::StyledWriter().write(root);
    eng::log("Writing to file %s", text.c_str());
    const std::string path = filePath();
    if (path.empty()) {
        eng::logWarning("user.json: no folder to keep the profile in; not saved");
        return;
    }
    if (!eng::FileUtils::writeFileAtomically(path, text + "\n")) {
        eng::logWarning("user.json: the profile could not be saved; the old file is kept");
    }
}

bool ZimbleUser::refuseGoogle() const {
    std::lock_guard lock(saveMutex_);
    return isRefuseGoogle;
}

bool ZimbleUser::loginGoogle() const {
    std::lock_guard lock(saveMutex_);
    return isLoginGoogle;
}

void ZimbleUser::setRefuseGoogle(bool value) {
    setFlagAndSave(&ZimbleUser::isRefuseGoogle, "isRefuseGoogle", value);
}

void ZimbleUser::setLoginGoogle(bool value) {
    setFlagAndSave(&ZimbleUser::isLoginGoogle, "isLoginGoogle", value);
}

void ZimbleUser::setFlagAndSave(bool ZimbleUser::*flag, const char* key, bool value) {
    std::lock_guard lock(saveMutex_);
    this->*flag = value;
    // The rest of the file as the engine's thread last saved it: its fields are its own.
    saved_[key] = value;
    saved_["lastUpdate"] = ZimbleCommon::now("%c");
    writeJson(saved_);
}

int ZimbleUser::getLevel(int level) const {
    const std::string name = levelName(level);
    for (const ZimbleStageData* d : scoreRecords) {
        if (name == d->level) return d->score;
    }
    return -1;
}

void ZimbleUser::setLevel(int level, int score) {
    const std::string name = levelName(level);
    for (ZimbleStageData* d : scoreRecords) {
        if (name == d->level) {
            if (d->score < score) d->score = score;
            return;
        }
    }
    auto* record = new ZimbleStageData();
    std::memcpy(record->level, name.data(), name.size());
    record->score = score;
    record->sinceDate = ZimbleCommon::now("%c");
    scoreRecords.push_back(record);
}
