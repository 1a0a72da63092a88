#pragma once

#include <string>

// The game's calls to the phone app's Java activity. Each returns at once; the Android build
// serves them from jni/ZimbleJni.cpp through JNI, the Linux build from desktop/bridge/, which
// records every call. Call them on the engine's thread.
extern "C" {

// True when the activity reports a games-service sign-in; false when it cannot be asked.
bool isSignedInGoogle();
// Full-screen advert for a placement ("gamestart", "gameexit", "gamepause", "gamegift").
void showFullAds(const char* placement);
// Leaderboard screen of a board (-1 from the main menu, otherwise a game mode).
void showLeaderboards(int board);
void showAchievements();
// Submits `score` to leaderboard `board`.
void updateLeaderboard(int board, int score);
// Unlocks achievement `id` (0..13).
void updateAchievement(int id);
// Adds `steps` to an incremental achievement.
void updateAchievementIncremental(int id, int steps);
// Closes the activity: the last call on the quit path.
void finish();
void showBanner();
// Stable identifier of the device as UTF-8 (empty when it cannot be had).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wreturn-type-c-linkage"
std::string getDeviceID();
// The system locale, such as "zh_TW" (empty when it cannot be had).
std::string getLanguage();
#pragma GCC diagnostic pop
// Opens a web or mail link with the system's handler.
void openURLJNI(const char* url);

}  // extern "C"
