// The Android bridge against a real Java VM: a stand-in activity class of the configured name
// loads libzimble_android, registers itself and records every call the native side makes.
#include <gtest/gtest.h>
#include <jni.h>
#include <json/reader.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Classes/ZimbleUser.h"
#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/jni/jni_helper.h"
#include "jni/ZimbleJni.h"
#include "jni/ZimbleJniNative.h"

namespace fs = std::filesystem;

namespace {

// One VM per process, made on first use; the profile lives in a fresh writable directory.
struct Vm {
    JavaVM* vm = nullptr;
    // A JNIEnv is valid on one thread only: this one belongs to the thread that first called vm(),
    // so the helpers that go through env() must stay on that thread.
    JNIEnv* env = nullptr;
    jclass activityClass = nullptr;  // global reference
    fs::path writable;
    // Set once the library has loaded without a Java exception. It is not cleared again, so
    // loadLibrary() returns early and the test of the unloaded state skips itself.
    bool loaded = false;
    // Points at the activity from the latest registerActivity(); while it is null, no test has
    // registered one that way.
    jobject activity = nullptr;  // global reference to the registered stand-in
};

// The initialiser of the static record runs once, on the first call, and later calls return the
// same record. If a step fails it returns what it has so far, and the fixture's SetUp turns a null
// env or class into a test failure.
Vm& vm() {
    static Vm v = [] {
        Vm made;
        char tmpl[] = "/tmp/zimble-jvm-XXXXXX";
        if (mkdtemp(tmpl)) made.writable = tmpl;
        eng::setLogQuiet(true);
        // Set before the library can be loaded, so the profile that the flag methods save lands in
        // this directory, where savedProfile() looks for it.
        eng::FileUtils::shared().setWritablePath(made.writable.string());

        std::string classPath = std::string("-Djava.class.path=") + ZIMBLE_TEST_CLASSES;
        // The option holds a bare pointer into classPath, so that string must live until
        // JNI_CreateJavaVM returns. -Xcheck:jni makes the VM check how JNI is used, and -Xrs
        // reduces its use of operating system signals.
        JavaVMOption options[] = {{classPath.data(), nullptr},
                                  {const_cast<char*>("-Xcheck:jni"), nullptr},
                                  {const_cast<char*>("-Xrs"), nullptr}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        // Must match the number of entries in options. The zeroed args leave ignoreUnrecognized
        // false, so an option the VM does not know makes its creation fail.
        args.nOptions = 3;
        args.options = options;
        if (JNI_CreateJavaVM(&made.vm, reinterpret_cast<void**>(&made.env), &args) != JNI_OK) {
            return made;
        }
        // FindClass takes the name with slashes and returns a local reference, which is tied to
        // this thread. The global one stays valid for the whole process and on other threads.
        jclass local = made.env->FindClass(ZIMBLE_ACTIVITY_CLASS);
        if (local) made.activityClass = static_cast<jclass>(made.env->NewGlobalRef(local));
        return made;
    }();
    // Registered after the VM record is complete, so it runs before that record goes away.
    static const bool removesTheDirectoryAtExit = [] {
        // The handler is registered by the initialiser of a static flag, so it is added once
        // although vm() is called again and again.
        std::atexit([] {
            // With an error_code, remove_all reports a failure instead of throwing; an exception
            // leaving an exit handler would terminate the process.
            std::error_code ignored;
            fs::remove_all(vm().writable, ignored);
        });
        return true;
    }();
    (void)removesTheDirectoryAtExit;
    return v;
}

JNIEnv* env() { return vm().env; }

// Every call the test makes into Java is checked, so the VM's JNI checks see no unchecked one.
void checkJava(const char* what) {
    // Most JNI functions must not be called while an exception is pending, so it is printed and
    // cleared before the failure is recorded. The failure is not fatal, and the test goes on.
    if (!env()->ExceptionCheck()) return;
    env()->ExceptionDescribe();
    env()->ExceptionClear();
    ADD_FAILURE() << what << " threw";
}

// The signature is a JNI descriptor: "(Ljava/lang/String;)V" takes a string and returns nothing.
// It must match the Java declaration exactly, or the lookup returns null and leaves an exception
// pending.
jmethodID staticMethod(const char* name, const char* signature) {
    return env()->GetStaticMethodID(vm().activityClass, name, signature);
}

// Returns a local reference that the caller deletes. A null text stays null, which lets answer()
// hand Java a null string.
jstring javaString(const char* text) { return text ? env()->NewStringUTF(text) : nullptr; }

void loadLibrary() {
    if (vm().loaded) return;
    jstring path = javaString(ZIMBLE_ANDROID_LIBRARY);
    env()->CallStaticVoidMethod(vm().activityClass,
                                staticMethod("loadLibrary", "(Ljava/lang/String;)V"), path);
    env()->DeleteLocalRef(path);
    // Must be read before checkJava(), which clears the exception; the other way round, a failed
    // load would count as loaded.
    vm().loaded = !env()->ExceptionCheck();
    checkJava("loadLibrary");
}

// A stand-in activity created and registered from Java, as the app does.
jobject registerActivity(bool signedIn) {
    loadLibrary();
    std::string sig = std::string("(Z)L") + ZIMBLE_ACTIVITY_CLASS + ";";
    jobject local = env()->CallStaticObjectMethod(vm().activityClass,
                                                  staticMethod("create", sig.c_str()), signedIn);
    checkJava("create");
    // The global reference keeps the object usable after the local one is deleted. The caller gets
    // the reference stored in the record and must not delete it.
    vm().activity = env()->NewGlobalRef(local);
    env()->DeleteLocalRef(local);
    return vm().activity;
}

void answer(const char* deviceId, const char* language) {
    jstring id = javaString(deviceId), locale = javaString(language);
    env()->CallStaticVoidMethod(vm().activityClass,
                                staticMethod("answer", "(Ljava/lang/String;Ljava/lang/String;)V"),
                                id, locale);
    checkJava("answer");
    if (id) env()->DeleteLocalRef(id);
    if (locale) env()->DeleteLocalRef(locale);
}

// What the stand-in recorded since the last take, one entry per call.
std::vector<std::string> takeJavaCalls() {
    auto str = static_cast<jstring>(env()->CallStaticObjectMethod(
        vm().activityClass, staticMethod("takeCalls", "()Ljava/lang/String;")));
    checkJava("takeCalls");
    std::string all = eng::JniHelper::jstring2string(env(), str);
    env()->DeleteLocalRef(str);
    std::vector<std::string> calls;
    size_t start = 0;
    // Splits at newlines, and empty text gives no entries. For "a\nb" the first pass takes "a" and
    // moves start to 2, the second takes "b" and moves it to 4, past the size of 3, which ends the
    // loop.
    while (!all.empty() && start <= all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        calls.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return calls;
}

// The bridge's own log lines ("D/ZimbleJni: ...") since the last take, without the prefix.
std::vector<std::string> takeBridgeLines(std::vector<std::string>* others = nullptr) {
    std::vector<std::string> lines;
    const std::string prefix = "D/ZimbleJni: ";
    // Taking the lines empties the log, so lines without the prefix are lost unless the caller
    // passes others. They are appended there, after whatever it already holds.
    for (const std::string& line : eng::takeLogLines()) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            lines.push_back(line.substr(prefix.size()));
        } else if (others) {
            others->push_back(line);
        }
    }
    return lines;
}

bool contains(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

Json::Value savedProfile() {
    Json::Value v;
    std::ifstream in(vm().writable / "user.json");
    // The file is read afresh on each call, so the tests see what was really saved and not a copy
    // in memory. The false tells the parser not to collect comments.
    Json::Reader().parse(in, v, false);
    return v;
}

class ZimbleJniJvm : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(vm().env, nullptr) << "no Java VM";
        ASSERT_NE(vm().activityClass, nullptr) << "no " << ZIMBLE_ACTIVITY_CLASS;
        // Lines left by an earlier test in the same process would otherwise show up in this test's
        // exact comparisons.
        eng::takeLogLines();
    }
    // An exception still pending here would break the JNI calls of the next test in a shared
    // process, so it is reported against the test that left it.
    void TearDown() override { EXPECT_FALSE(env()->ExceptionCheck()) << "a pending exception"; }
};

// The tests below that need a state which a registration ends run first in a shared process
// (under CTest each test has its own process and VM).
TEST_F(ZimbleJniJvm, CallsBeforeTheLibraryIsLoadedDoNothing) {
    // A loaded library is not unloaded again, so this state can be tested only before any other
    // test has called loadLibrary().
    if (vm().loaded) GTEST_SKIP() << "the library was loaded by an earlier test";
    EXPECT_FALSE(isSignedInGoogle());
    showFullAds("gamestart");
    updateLeaderboard(0, 10);
    EXPECT_EQ(getLanguage(), "");
    EXPECT_EQ(getDeviceID(), "");
    openURLJNI("https://example.com/");
    // takeCalls is a method of the Java class itself and works without the library, so an empty
    // result shows that no call got through.
    EXPECT_TRUE(takeJavaCalls().empty());
}

TEST_F(ZimbleJniJvm, CallsBeforeTheActivityRegistersAreSkipped) {
    if (vm().activity) GTEST_SKIP() << "an activity was registered by an earlier test";
    loadLibrary();
    ASSERT_TRUE(vm().loaded);
    EXPECT_EQ(eng::JniHelper::getJavaVM(), vm().vm) << "JNI_OnLoad keeps the VM";
    answer("id-1", "en_US");
    EXPECT_FALSE(isSignedInGoogle());
    showLeaderboards(3);
    finish();
    std::vector<std::string> others;
    // The bridge logs the name of an instance call before it finds that there is no activity, so
    // these lines appear although nothing reached Java.
    EXPECT_EQ(takeBridgeLines(&others),
              (std::vector<std::string>{"isSignedInGoogle", "showLeaderboards", "finish"}));
    EXPECT_TRUE(contains(others, "showLeaderboards before the activity registered"));
    // The static calls need only the class.
    EXPECT_EQ(getLanguage(), "en_US");
    // The three instance calls are missing from the record: they were dropped, not kept for a
    // later registration.
    EXPECT_EQ(takeJavaCalls(), std::vector<std::string>{"getLanguage ()Ljava/lang/String;"});
}

TEST_F(ZimbleJniJvm, FlagMethodsKeepTheFlagsInTheSavedProfile) {
    registerActivity(false);
    std::string expectedInit = std::string("Java_") + ZIMBLE_ACTIVITY_CLASS + "_initJNIBridge()";
    // The log line carries the exported function's name, in which slashes become underscores: a
    // class a/b/C would give Java_a_b_C_initJNIBridge().
    std::replace(expectedInit.begin(), expectedInit.end(), '/', '_');
    EXPECT_EQ(takeBridgeLines(), std::vector<std::string>{expectedInit});

    // Driven from Java: read, set login, set refuse and clear login.
    auto drive = env()->GetMethodID(vm().activityClass, "driveFlags", "()Ljava/lang/String;");
    auto answers = static_cast<jstring>(env()->CallObjectMethod(vm().activity, drive));
    checkJava("driveFlags");
    EXPECT_EQ(eng::JniHelper::jstring2string(env(), answers), "false false false true true false");
    env()->DeleteLocalRef(answers);
    Json::Value saved = savedProfile();
    EXPECT_TRUE(saved["isRefuseGoogle"].asBool());
    EXPECT_FALSE(saved["isLoginGoogle"].asBool());
    EXPECT_EQ(saved["achievement"].asString(), std::string(14, 'N')) << "a whole profile";
    EXPECT_TRUE(takeBridgeLines().empty()) << "the flag methods log nothing";

    // Any non-zero byte counts as true, and the file has it at once.
    ZIMBLE_JNI_METHOD(updateRefuseGoogle)(env(), vm().activity, 0);
    EXPECT_FALSE(savedProfile()["isRefuseGoogle"].asBool());
    // The native function is called directly, because Java's own boolean could not pass a 2.
    ZIMBLE_JNI_METHOD(updateRefuseGoogle)(env(), vm().activity, 2);
    EXPECT_TRUE(savedProfile()["isRefuseGoogle"].asBool());
    // A 2 went in and JNI_TRUE, which is 1, comes out: the getter returns a proper boolean and not
    // the byte it was given.
    EXPECT_EQ(ZIMBLE_JNI_METHOD(isRefuseGoogle)(env(), vm().activity), JNI_TRUE);
    ZIMBLE_JNI_METHOD(updateLoginGoogle)(env(), vm().activity, 7);
    EXPECT_EQ(ZIMBLE_JNI_METHOD(isLoginGoogle)(env(), vm().activity), JNI_TRUE);

    // After a restart the loaded profile has both flags.
    ZimbleUser restarted;
    // A second user object shares no memory with the first, so its flags can come only from the
    // saved file.
    restarted.init();
    EXPECT_TRUE(restarted.refuseGoogle());
    EXPECT_TRUE(restarted.loginGoogle());
}

TEST_F(ZimbleJniJvm, EveryNativeCallReachesItsJavaMethod) {
    registerActivity(true);
    answer("设备-42", "zh_TW");
    // Drops what the registration and the set-up recorded, so that the lists below hold exactly
    // the calls made here.
    takeJavaCalls();
    takeBridgeLines();

    EXPECT_TRUE(isSignedInGoogle());
    showFullAds("gamestart");
    showLeaderboards(-1);
    showAchievements();
    updateLeaderboard(1, 5230);
    updateAchievement(13);
    updateAchievementIncremental(5, 2);
    finish();
    showBanner();
    EXPECT_EQ(getDeviceID(), "设备-42");
    EXPECT_EQ(getLanguage(), "zh_TW");
    openURLJNI("mailto:help@example.com?subject=中文");

    // The order counts as well as the content. Some Java names differ from the native ones:
    // updateAchievementIncremental goes to the two-argument updateAchievement, getDeviceID to
    // getIMEI and openURLJNI to openURL.
    EXPECT_EQ(takeJavaCalls(),
              (std::vector<std::string>{
                  "isSignedInGoogle ()Z",
                  "showFullAds (Ljava/lang/String;)V gamestart",
                  "showLeaderboards (I)V -1",
                  "showAchievements ()V",
                  "updateLeaderboard (II)V 1 5230",
                  "updateAchievement (I)V 13",
                  "updateAchievement (II)V 5 2",
                  "finish ()V",
                  "showBanner ()V",
                  "getIMEI ()Ljava/lang/String;",
                  "getLanguage ()Ljava/lang/String;",
                  "openURL (Ljava/lang/String;)V mailto:help@example.com?subject=中文",
              }));
    // Instance calls log their native name; the static ones log nothing.
    EXPECT_EQ(takeBridgeLines(), (std::vector<std::string>{
                                     "isSignedInGoogle", "showFullAds", "showLeaderboards",
                                     "showAchievements", "updateLeaderboard", "updateAchievement",
                                     "updateAchievementIncremental", "finish", "showBanner"}));
}

// The same calls made from inside a Java-to-native call, through the test-only probe library.
TEST_F(ZimbleJniJvm, CallsFromANativeMethodThatJavaCalledReachJava) {
    registerActivity(true);
    answer("设备-7", "zh_HK");
    jstring probe = javaString(ZIMBLE_PROBE_LIBRARY);
    env()->CallStaticVoidMethod(vm().activityClass,
                                staticMethod("loadLibrary", "(Ljava/lang/String;)V"), probe);
    checkJava("loadLibrary(probe)");
    env()->DeleteLocalRef(probe);
    takeJavaCalls();
    takeBridgeLines();

    auto answers = static_cast<jstring>(env()->CallStaticObjectMethod(
        vm().activityClass, staticMethod("triggerAll", "()Ljava/lang/String;")));
    checkJava("triggerAll");
    // The probe joins its three answers with spaces, so this one string shows that the return
    // values survive the nested call, non-ASCII text included.
    EXPECT_EQ(eng::JniHelper::jstring2string(env(), answers), "true 设备-7 zh_HK");
    env()->DeleteLocalRef(answers);
    EXPECT_EQ(takeJavaCalls(), (std::vector<std::string>{
                                   "isSignedInGoogle ()Z",
                                   "showFullAds (Ljava/lang/String;)V gamegift",
                                   "showLeaderboards (I)V 2",
                                   "showAchievements ()V",
                                   "updateLeaderboard (II)V 0 99999999",
                                   "updateAchievement (I)V 0",
                                   "updateAchievement (II)V 5 2",
                                   "finish ()V",
                                   "showBanner ()V",
                                   "getIMEI ()Ljava/lang/String;",
                                   "getLanguage ()Ljava/lang/String;",
                                   "openURL (Ljava/lang/String;)V https://example.com/?q=1&r=2",
                               }));
    // Twelve calls are made, and the three static ones, getDeviceID, getLanguage and openURLJNI,
    // log nothing.
    EXPECT_EQ(takeBridgeLines().size(), 9u);
}

TEST_F(ZimbleJniJvm, NeutralAnswersWhenJavaSaysNoOrNothing) {
    registerActivity(false);
    answer(nullptr, nullptr);
    EXPECT_FALSE(isSignedInGoogle());
    EXPECT_EQ(getDeviceID(), "");
    EXPECT_EQ(getLanguage(), "");
    // All three calls did reach Java, so the neutral results come from its answers and not from
    // calls that were skipped.
    EXPECT_EQ(takeJavaCalls().size(), 3u);
}

TEST_F(ZimbleJniJvm, MissingMethodsAndJavaExceptionsLeaveTheBridgeWorking) {
    loadLibrary();
    // An activity object without any of the methods.
    jclass objectClass = env()->FindClass("java/lang/Object");
    // AllocObject creates the object without running a constructor; a plain Object has none of the
    // methods the bridge looks up.
    jobject bare = env()->AllocObject(objectClass);
    ZIMBLE_JNI_METHOD(initJNIBridge)(env(), bare);
    std::vector<std::string> others;
    EXPECT_FALSE(isSignedInGoogle());
    showFullAds("gameexit");
    updateAchievementIncremental(1, 1);
    takeBridgeLines(&others);
    EXPECT_TRUE(contains(others, "no method isSignedInGoogle ()Z"));
    EXPECT_TRUE(contains(others, "no method showFullAds (Ljava/lang/String;)V"));
    EXPECT_TRUE(contains(others, "no method updateAchievement (II)V"));
    // A failed method lookup leaves a Java exception pending, so the bridge has to clear it after
    // each of the three calls.
    EXPECT_FALSE(env()->ExceptionCheck());
    env()->DeleteLocalRef(bare);
    env()->DeleteLocalRef(objectClass);

    // A Java method that throws: the exception is cleared and the next call goes through.
    jobject activity = registerActivity(true);
    env()->CallVoidMethod(
        activity, env()->GetMethodID(vm().activityClass, "setThrowOnBanner", "(Z)V"), JNI_TRUE);
    checkJava("setThrowOnBanner");
    takeJavaCalls();
    // takeBridgeLines() appends, so the "no method" lines from the first half have to go first.
    others.clear();
    showBanner();
    takeBridgeLines(&others);
    EXPECT_TRUE(contains(others, "showBanner threw a Java exception"));
    EXPECT_FALSE(env()->ExceptionCheck());
    showAchievements();
    EXPECT_EQ(takeJavaCalls(),
              (std::vector<std::string>{"showBanner ()V", "showAchievements ()V"}));
}

TEST_F(ZimbleJniJvm, ACallFromANewThreadAttachesIt) {
    registerActivity(true);
    takeJavaCalls();
    bool signedIn = false;
    // A new native thread has no JNIEnv until it is attached to the VM, and the one in vm() may
    // not be used here. The second call runs on the same thread, by then attached. join() comes
    // before signedIn is read, so the two threads do not race.
    std::thread([&] {
        signedIn = isSignedInGoogle();
        showLeaderboards(7);
    }).join();
    EXPECT_TRUE(signedIn);
    EXPECT_EQ(takeJavaCalls(),
              (std::vector<std::string>{"isSignedInGoogle ()Z", "showLeaderboards (I)V 7"}));
}

}  // namespace
