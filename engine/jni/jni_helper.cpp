#include "engine/jni/jni_helper.h"

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "engine/base/log.h"

namespace eng {
namespace {

// Set once from the library's load entry; read from any thread.
std::atomic<JavaVM*> gJavaVM{nullptr};

// Threads that getEnv() attached are detached when they end: a VM waits for every attached
// thread when it is destroyed, and a thread that ends attached leaks its Java side.
pthread_key_t gAttachedKey;
std::once_flag gKeyOnce;

void detachOnExit(void*) {
    if (JavaVM* vm = gJavaVM.load()) vm->DetachCurrentThread();
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Clears a pending Java exception so that the next JNI call is legal. True if there was one.
bool clearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

bool lookUp(JniMethodInfo& info, const char* className, const char* methodName,
            const char* signature, bool isStatic) {
    const char* what = isStatic ? "static method" : "method";
    if (!className || !methodName || !signature) {
        logWarning("Failed to find %s id of %s", what, methodName ? methodName : "(null)");
        return false;
    }
    JNIEnv* env = JniHelper::getEnv();
    if (!env) {
        logWarning("Failed to get JNIEnv for %s.%s", className, methodName);
        return false;
    }
    jclass cls = env->FindClass(className);
    if (clearException(env) || !cls) {
        logWarning("Failed to find class %s", className);
        return false;
    }
    jmethodID id = isStatic ? env->GetStaticMethodID(cls, methodName, signature)
                            : env->GetMethodID(cls, methodName, signature);
    if (clearException(env) || !id) {
        logWarning("Failed to find %s id of %s", what, methodName);
        env->DeleteLocalRef(cls);
        return false;
    }
    info.env = env;
    info.classID = cls;
    info.methodID = id;
    return true;
}

}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) { gJavaVM = vm; }

JavaVM* JniHelper::getJavaVM() { return gJavaVM; }

JNIEnv* JniHelper::getEnv() {
    JavaVM* vm = gJavaVM;
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (rc == JNI_OK) return env;
    if (rc != JNI_EDETACHED) {
        logWarning("Failed to get the environment using GetEnv()");
        return nullptr;
    }
    // A native thread the VM has not seen yet: attach it until the thread ends.
    std::call_once(gKeyOnce, [] { pthread_key_create(&gAttachedKey, detachOnExit); });
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK || !env) {
        logWarning("Failed to get the environment using AttachCurrentThread()");
        return nullptr;
    }
    pthread_setspecific(gAttachedKey, env);
    return env;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* className,
                                    const char* methodName, const char* signature) {
    return lookUp(info, className, methodName, signature, true);
}

bool JniHelper::getMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                              const char* signature) {
    return lookUp(info, className, methodName, signature, false);
}

std::string JniHelper::jstring2string(JNIEnv* env, jstring str) {
    if (!env || !str) return {};
    // From the UTF-16 text, so that characters outside the BMP come out as standard UTF-8
    // (GetStringUTFChars would give Java's modified form).
    jsize length = env->GetStringLength(str);
    std::vector<jchar> units(static_cast<size_t>(length));
    if (length > 0) env->GetStringRegion(str, 0, length, units.data());
    if (clearException(env)) return {};
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // a lone surrogate
        }
        appendUtf8(out, c);
    }
    return out;
}

}  // namespace eng
