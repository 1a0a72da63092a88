/*
 * Checks the JNI helper against a real Java VM created inside the test process. A global test
 * environment starts the VM before the first test, and the fixture hands it to JniHelper before
 * each one. Tests then look up methods of standard Java classes, call them through the returned
 * environment and IDs, and check that failed lookups leave the VM usable. Threads and string
 * conversion are covered as well.
 */
#include "engine/jni/jni_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/base/log.h"

// The VM handles SIGSEGV itself (null checks, safepoints); AddressSanitizer must let it.
extern "C" const char* __asan_default_options() {
    // AddressSanitizer calls this function by name as it starts, before main. Leak detection is
    // off too, as the VM is never destroyed here and keeps its memory until the process ends.
    return "handle_segv=0:allow_user_segv_handler=1:detect_leaks=0";
}

namespace {

using eng::JniHelper;
using eng::JniMethodInfo;

bool anyLineContains(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines) {
        if (l.find(text) != std::string::npos) return true;
    }
    return false;
}

// One VM for the whole executable: a process can create only one.
class JavaVmEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        JavaVMOption options[2];
        options[0].optionString = const_cast<char*>("-Xrs");  // the VM leaves SIGQUIT/SIGTERM alone
        // No attach listener thread: the test needs none, and it races inside the VM at exit.
        options[1].optionString = const_cast<char*>("-XX:+DisableAttachMechanism");
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 2;
        args.options = options;
        // An option the VM does not know makes creation fail instead of being skipped unnoticed.
        args.ignoreUnrecognized = JNI_FALSE;
        JNIEnv* env = nullptr;
        // A failure is only recorded as null here; the fixture then fails each test with a
        // message.
        if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) vm = nullptr;
    }
    static inline JavaVM* vm = nullptr;
};

// Runs during static initialisation, so the environment is registered before the tests start.
// GoogleTest takes ownership of the object and deletes it.
const auto* const kVmEnvironment = ::testing::AddGlobalTestEnvironment(new JavaVmEnvironment);

class JniHelperTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test uses a null VM.
        ASSERT_NE(JavaVmEnvironment::vm, nullptr) << "could not create a Java VM";
        eng::setLogQuiet(true);
        // Set for each test, because one of them takes the VM away from the helper.
        JniHelper::setJavaVM(JavaVmEnvironment::vm);
        eng::takeLogLines();
    }
};

TEST_F(JniHelperTest, NoVmMeansNoEnvironment) {
    JniHelper::setJavaVM(nullptr);
    EXPECT_EQ(JniHelper::getEnv(), nullptr);
    JniMethodInfo info;
    // Without a VM the lookup has to return false rather than use a null environment.
    EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, "java/lang/Integer", "parseInt",
                                                "(Ljava/lang/String;)I"));
    JniHelper::setJavaVM(JavaVmEnvironment::vm);
    EXPECT_EQ(JniHelper::getJavaVM(), JavaVmEnvironment::vm);
}

TEST_F(JniHelperTest, StaticMethodIsFoundAndCallable) {
    JniMethodInfo info;
    // Fatal on failure, since the IDs used below are valid only after a successful lookup. The
    // signature reads: takes a String, returns an int.
    ASSERT_TRUE(JniHelper::getStaticMethodInfo(info, "java/lang/Integer", "parseInt",
                                               "(Ljava/lang/String;)I"));
    ASSERT_NE(info.env, nullptr);
    jstring text = info.env->NewStringUTF("5230");
    jint value = info.env->CallStaticIntMethod(info.classID, info.methodID, text);
    EXPECT_EQ(value, 5230);
    info.env->DeleteLocalRef(text);
    // The class reference passes to the caller. This native code does not return to Java, which
    // would free local references, so they are deleted by hand.
    info.env->DeleteLocalRef(info.classID);
}

TEST_F(JniHelperTest, InstanceMethodIsFound) {
    JniMethodInfo info;
    ASSERT_TRUE(JniHelper::getMethodInfo(info, "java/lang/String", "length", "()I"));
    jstring text = info.env->NewStringUTF("zimble");
    // An instance method ID needs an object; "zimble" has 6 characters.
    EXPECT_EQ(info.env->CallIntMethod(text, info.methodID), 6);
    info.env->DeleteLocalRef(text);
    info.env->DeleteLocalRef(info.classID);
}

TEST_F(JniHelperTest, MissingMethodsAndClassesFailWithoutPendingException) {
    // The cases separate the ways to fail: no such name, a wrong signature, an instance method
    // looked up as static (String.length), and a missing class, which is logged by its class name.
    struct Case {
        const char* cls;
        const char* method;
        const char* signature;
        bool isStatic;
        const char* logged;
    } cases[] = {
        {"java/lang/Integer", "noSuchMethod", "()V", true,
         "Failed to find static method id of noSuchMethod"},
        {"java/lang/Integer", "parseInt", "(I)I", true,  // right name, wrong signature
         "Failed to find static method id of parseInt"},
        {"java/lang/String", "length", "()I", true, "Failed to find static method id of length"},
        {"java/lang/String", "nope", "()I", false, "Failed to find method id of nope"},
        {"com/zimble/NoSuchClass", "getIMEI", "()Ljava/lang/String;", true,
         "com/zimble/NoSuchClass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.method + c.signature);
        JniMethodInfo info;
        bool found = c.isStatic ? JniHelper::getStaticMethodInfo(info, c.cls, c.method, c.signature)
                                : JniHelper::getMethodInfo(info, c.cls, c.method, c.signature);
        EXPECT_FALSE(found);
        JNIEnv* env = JniHelper::getEnv();
        ASSERT_NE(env, nullptr);
        // A failed JNI lookup raises a Java exception, and most JNI calls are not allowed while
        // one is pending. The helper must clear it, or the next case would start in a broken
        // state.
        EXPECT_FALSE(env->ExceptionCheck());
        EXPECT_TRUE(anyLineContains(eng::takeLogLines(), c.logged));
    }
}

TEST_F(JniHelperTest, SecondThreadIsAttachedAndCanCallJava) {
    // An environment pointer is valid only on its own thread, so the two are compared as addresses
    // and never used across threads.
    JNIEnv* mainEnv = JniHelper::getEnv();
    JNIEnv* threadEnv = nullptr;
    JNIEnv* threadEnvAgain = nullptr;
    jint parsed = 0;
    std::thread worker([&] {
        threadEnv = JniHelper::getEnv();
        // A second call on an attached thread must give the same environment.
        threadEnvAgain = JniHelper::getEnv();
        JniMethodInfo info;
        if (JniHelper::getStaticMethodInfo(info, "java/lang/Integer", "parseInt",
                                           "(Ljava/lang/String;)I")) {
            jstring text = info.env->NewStringUTF("-17");
            parsed = info.env->CallStaticIntMethod(info.classID, info.methodID, text);
            info.env->DeleteLocalRef(text);
            info.env->DeleteLocalRef(info.classID);
        }
    });
    // The join makes the worker's writes visible here, so the captured variables need no lock.
    worker.join();
    ASSERT_NE(threadEnv, nullptr);
    EXPECT_NE(threadEnv, mainEnv);  // each thread has its own environment
    EXPECT_EQ(threadEnvAgain, threadEnv);
    EXPECT_EQ(parsed, -17);
}

TEST_F(JniHelperTest, JavaStringsBecomeUtf8) {
    JNIEnv* env = JniHelper::getEnv();
    ASSERT_NE(env, nullptr);
    // A null string gives an empty result, with or without an environment.
    EXPECT_EQ(JniHelper::jstring2string(env, nullptr), "");
    EXPECT_EQ(JniHelper::jstring2string(nullptr, nullptr), "");
    // The character outside the BMP is two UTF-16 units, D83D DE00, and must become the four bytes
    // F0 9F 98 80. JNI's own modified UTF-8 would give six, and would write the NUL as C0 80. The
    // literal is split before "b" because b is a hex digit and would join the escape.
    struct Case {
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {u"", ""},
        {u"zh_TW", "zh_TW"},
        {u"\u7E41\u9AD4", "\xE7\xB9\x81\xE9\xAB\x94"},  // 繁體
        {u"a\U0001F600b",
         "a\xF0\x9F\x98\x80"
         "b"},                                                 // outside the BMP
        {std::u16string(u"x\0y", 3), std::string("x\0y", 3)},  // an embedded NUL
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        // NewString takes a length, so the embedded NUL stays: the last case passes 3 units.
        jstring s = env->NewString(reinterpret_cast<const jchar*>(c.utf16.data()),
                                   static_cast<jsize>(c.utf16.size()));
        EXPECT_EQ(JniHelper::jstring2string(env, s), c.utf8);
        env->DeleteLocalRef(s);
    }
}

}  // namespace
