// A test-only native library for the stand-in activity: `triggerAll`, called from Java, makes
// every call of the bridge from inside a Java-to-native call, as the engine's thread does on
// the phone, and hands the three answers back as "signedIn deviceId language".
#include <jni.h>

#include <string>

#include "jni/ZimbleJni.h"
#include "jni/ZimbleJniNative.h"

extern "C" JNIEXPORT jstring JNICALL ZIMBLE_JNI_METHOD(triggerAll)(JNIEnv* env, jclass) {
    std::string answers = isSignedInGoogle() ? "true" : "false";
    showFullAds("gamegift");
    showLeaderboards(2);
    showAchievements();
    updateLeaderboard(0, 99999999);
    updateAchievement(0);
    updateAchievementIncremental(5, 2);
    finish();
    showBanner();
    answers += " " + getDeviceID();
    answers += " " + getLanguage();
    openURLJNI("https://example.com/?q=1&r=2");
    return env->NewStringUTF(answers.c_str());
}
