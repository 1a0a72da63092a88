// The bridge between the game and the app's Java activity: the native methods the activity
// calls, and the calls the game makes into the activity.
#include "jni/ZimbleJni.h"

#include <jni.h>

#include <atomic>

#include "Classes/ZimbleUser.h"
#include "engine/base/log.h"
#include "engine/jni/jni_helper.h"
#include "jni/ZimbleJniLog.h"
#include "jni/ZimbleJniNative.h"

namespace {

const char* const kTag = "ZimbleJni";

// The activity registered by initJNIBridge (a global reference, never released). Set on the
// activity's thread, read on the engine's.
std::atomic<jobject> gActivity{nullptr};

// A Java exception left pending would make the next JNI call on this thread illegal.
void clearJavaException(JNIEnv* env, const char* method) {
    if (!env->ExceptionCheck()) return;
    env->ExceptionClear();
    eng::logWarning("ZimbleJni: %s threw a Java exception", method);
}

// Looks up `method` on the activity and runs `call(env, activity, id)`; false (and a log
// line) when there is no environment, no registered activity or no such method.
template <class Call>
bool callActivity(const char* nativeName, const char* method, const char* signature, Call&& call) {
    zimbleLogPrint(ZIMBLE_LOG_DEBUG, kTag, "%s", nativeName);
    JNIEnv* env = eng::JniHelper::getEnv();
    if (!env) return false;
    jobject activity = gActivity.load();
    if (!activity) {
        eng::logWarning("ZimbleJni: %s before the activity registered; skipped", nativeName);
        return false;
    }
    jclass cls = env->GetObjectClass(activity);
    jmethodID id = cls ? env->GetMethodID(cls, method, signature) : nullptr;
    if (cls) env->DeleteLocalRef(cls);
    if (!id) {
        if (env->ExceptionCheck()) env->ExceptionClear();
        eng::logWarning("ZimbleJni: the activity has no method %s %s; %s skipped", method,
                        signature, nativeName);
        return false;
    }
    call(env, activity, id);
    clearJavaException(env, method);
    return true;
}

jstring newJavaString(JNIEnv* env, const char* text) { return env->NewStringUTF(text ? text : ""); }

// A static String method of the activity class; empty when it cannot be called.
std::string callStaticString(const char* method) {
    eng::JniMethodInfo info;
    if (!eng::JniHelper::getStaticMethodInfo(info, ZIMBLE_ACTIVITY_CLASS, method,
                                             "()Ljava/lang/String;")) {
        return {};
    }
    auto str = static_cast<jstring>(info.env->CallStaticObjectMethod(info.classID, info.methodID));
    clearJavaException(info.env, method);
    std::string result = eng::JniHelper::jstring2string(info.env, str);
    if (str) info.env->DeleteLocalRef(str);
    info.env->DeleteLocalRef(info.classID);
    return result;
}

}  // namespace

extern "C" {

// --- Called by the activity ------------------------------------------------------------------

JNIEXPORT void JNICALL ZIMBLE_JNI_METHOD(initJNIBridge)(JNIEnv* env, jobject thiz) {
    zimbleLogPrint(ZIMBLE_LOG_DEBUG, kTag, "%s()",
                   ZIMBLE_JNI_STR(ZIMBLE_JNI_METHOD(initJNIBridge)));
    // A second registration takes over; the first reference is left as it is.
    gActivity.store(env->NewGlobalRef(thiz));
}

JNIEXPORT jboolean JNICALL ZIMBLE_JNI_METHOD(isRefuseGoogle)(JNIEnv*, jobject) {
    return ZimbleUser::sharedUser()->refuseGoogle() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL ZIMBLE_JNI_METHOD(isLoginGoogle)(JNIEnv*, jobject) {
    return ZimbleUser::sharedUser()->loginGoogle() ? JNI_TRUE : JNI_FALSE;
}

// Both save from the activity's thread at once, so the flag reaches the file also while the
// frame loop is stopped; the profile's save lock keeps this save apart from the engine's.
JNIEXPORT void JNICALL ZIMBLE_JNI_METHOD(updateRefuseGoogle)(JNIEnv*, jobject, jboolean value) {
    ZimbleUser::sharedUser()->setRefuseGoogle(value != 0);
}

JNIEXPORT void JNICALL ZIMBLE_JNI_METHOD(updateLoginGoogle)(JNIEnv*, jobject, jboolean value) {
    ZimbleUser::sharedUser()->setLoginGoogle(value != 0);
}

// --- Called by the game ---------------------------------------------------------------------

bool isSignedInGoogle() {
    bool signedIn = false;
    callActivity("isSignedInGoogle", "isSignedInGoogle", "()Z",
                 [&](JNIEnv* env, jobject activity, jmethodID id) {
                     signedIn = env->CallBooleanMethod(activity, id) != JNI_FALSE;
                 });
    return signedIn;
}

void showFullAds(const char* placement) {
    callActivity("showFullAds", "showFullAds", "(Ljava/lang/String;)V",
                 [&](JNIEnv* env, jobject activity, jmethodID id) {
                     jstring arg = newJavaString(env, placement);
                     env->CallVoidMethod(activity, id, arg);
                     env->DeleteLocalRef(arg);
                 });
}

void showLeaderboards(int board) {
    callActivity("showLeaderboards", "showLeaderboards", "(I)V",
                 [&](JNIEnv* env, jobject activity, jmethodID id) {
                     env->CallVoidMethod(activity, id, static_cast<jint>(board));
                 });
}

void showAchievements() {
    callActivity(
        "showAchievements", "showAchievements", "()V",
        [](JNIEnv* env, jobject activity, jmethodID id) { env->CallVoidMethod(activity, id); });
}

void updateLeaderboard(int board, int score) {
    callActivity("updateLeaderboard", "updateLeaderboard", "(II)V",
                 [&](JNIEnv* env, jobject activity, jmethodID id) {
                     env->CallVoidMethod(activity, id, static_cast<jint>(board),
                                         static_cast<jint>(score));
                 });
}

void updateAchievement(int id) {
    callActivity("updateAchievement", "updateAchievement", "(I)V",
                 [&](JNIEnv* env, jobject activity, jmethodID method) {
                     env->CallVoidMethod(activity, method, static_cast<jint>(id));
                 });
}

void updateAchievementIncremental(int id, int steps) {
    // The two-argument form of the activity's updateAchievement.
    callActivity("updateAchievementIncremental", "updateAchievement", "(II)V",
                 [&](JNIEnv* env, jobject activity, jmethodID method) {
                     env->CallVoidMethod(activity, method, static_cast<jint>(id),
                                         static_cast<jint>(steps));
                 });
}

void finish() {
    callActivity("finish", "finish", "()V", [](JNIEnv* env, jobject activity, jmethodID id) {
        env->CallVoidMethod(activity, id);
    });
}

void showBanner() {
    callActivity(
        "showBanner", "showBanner", "()V",
        [](JNIEnv* env, jobject activity, jmethodID id) { env->CallVoidMethod(activity, id); });
}

std::string getDeviceID() { return callStaticString("getIMEI"); }

std::string getLanguage() { return callStaticString("getLanguage"); }

void openURLJNI(const char* url) {
    eng::JniMethodInfo info;
    if (!eng::JniHelper::getStaticMethodInfo(info, ZIMBLE_ACTIVITY_CLASS, "openURL",
                                             "(Ljava/lang/String;)V")) {
        return;
    }
    jstring arg = newJavaString(info.env, url);
    info.env->CallStaticVoidMethod(info.classID, info.methodID, arg);
    clearJavaException(info.env, "openURL");
    info.env->DeleteLocalRef(arg);
    info.env->DeleteLocalRef(info.classID);
}

}  // extern "C"
