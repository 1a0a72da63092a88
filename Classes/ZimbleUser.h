#pragma once

#include <json/value.h>

#include <mutex>
#include <string>
#include <vector>

// One entry of the profile's "submitScore" list: kept and saved as loaded.
struct ZimbleScore {
    int level = 0;
    int score = 0;
    std::string sinceDate;
};

// The best score of one level, named "level_<n>".
struct ZimbleStageData {
    ZimbleStageData();

    char level[128];  // NUL-terminated level name, at most 127 characters
    int score = 0;
    std::string sinceDate;
};

// The player's profile, kept in "user.json" in the writable directory. One instance lives for
// the whole process (sharedUser); screens read and change the public fields directly on the
// engine's thread and call writeFile() to keep a change.
//
// The two sign-in flags are also read and set from the Java activity's thread. Those calls go
// through refuseGoogle()/loginGoogle() and setRefuseGoogle()/setLoginGoogle(), which hold the
// profile's save lock; every save holds it too, so two saves never overlap. A save made from
// the activity's thread writes the profile as the engine's thread last saved or loaded it, with
// the new flags: it never reads fields that the engine's thread may be changing at that moment.
class ZimbleUser {
  public:
    // The profile, loaded or created (and saved) on the first call. Safe from any thread.
    static ZimbleUser* sharedUser();

    ZimbleUser() = default;
    ~ZimbleUser();
    ZimbleUser(const ZimbleUser&) = delete;
    ZimbleUser& operator=(const ZimbleUser&) = delete;

    // Loads "user.json", or creates a new profile and saves it when the file cannot be opened.
    void init();
    // Rewrites the whole file from the fields (engine's thread). A failed save is logged and the
    // old file stays whole.
    void writeFile();
    // Best score recorded for `level`, or -1 when there is none.
    int getLevel(int level) const;
    // Records `score` for `level`, keeping the higher of the old and new scores.
    void setLevel(int level, int score);

    // The sign-in flags, for any thread.
    bool refuseGoogle() const;
    bool loginGoogle() const;
    // Set a sign-in flag and save at once, from any thread (see the class comment).
    void setRefuseGoogle(bool value);
    void setLoginGoogle(bool value);

    // Full path of the profile file.
    static std::string filePath();

    bool watchedStory = false;
    bool likeUser = false;
    bool isRefuseGoogle = false;  // guarded by the save lock; see refuseGoogle()
    bool isLoginGoogle = false;   // guarded by the save lock; see loginGoogle()
    float volume = 0.5f;
    float sfx = 0.5f;
    std::string lastUpdate;
    std::string sinceDate;
    std::vector<ZimbleScore*> submitScores;
    std::vector<ZimbleStageData*> scoreRecords;
    int mode1Item1 = 0;
    int mode1Item2 = 0;
    int mode1Item3 = 0;
    int mode1Item4 = 0;
    int mode1Rank = 0;
    int mode2Rank = 0;
    int mode3Rank = 0;
    int mode1Best = 0;
    int mode2Best = 0;
    int mode3Best = 0;
    int coin = 0;
    int pop = 0;
    std::string achievement;

  private:
    void load(const Json::Value& root);
    void loadSubmitScores(const Json::Value& list);
    void loadScoreRecords(const Json::Value& list);
    // The file's JSON object from the fields, "lastUpdate" being `saveTime`.
    Json::Value toJson(const std::string& saveTime) const;
    // Writes `root` as the file; the caller holds saveMutex_.
    void writeJson(const Json::Value& root);
    void setFlagAndSave(bool ZimbleUser::*flag, const char* key, bool value);

    mutable std::mutex saveMutex_;
    Json::Value saved_;  // the file's content as last saved or loaded; guarded by saveMutex_
};
