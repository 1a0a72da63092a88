#pragma once

#include <jni.h>

#include <string>

namespace eng {

struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;  // a local reference; the caller deletes it when done
    jmethodID methodID = nullptr;
};

// The bridge to the Java VM that loaded the library: the VM pointer kept at load time, the
// calling thread's environment, and method look-ups by class name ("com/x/Y").
class JniHelper {
  public:
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
    // The calling thread's environment, attaching the thread when needed; null (with a log line)
    // when that fails, null without a log when no VM is set.
    static JNIEnv* getEnv();

    // False (with a log line and no pending Java exception) when the class or method is missing.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* className,
                                    const char* methodName, const char* signature);
    static bool getMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                              const char* signature);

    // UTF-8 text of a Java string; empty for null.
    static std::string jstring2string(JNIEnv* env, jstring str);
};

}  // namespace eng
