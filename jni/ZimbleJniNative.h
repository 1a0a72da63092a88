#pragma once

#include <jni.h>

// The native methods of the activity class, named the JNI way for that class: ZIMBLE_JNI_PREFIX
// is "Java_" followed by the mangled class name (jni/CMakeLists.txt makes it from the
// ZIMBLE_ACTIVITY_CLASS build setting).
#define ZIMBLE_JNI_JOIN2(prefix, method) prefix##_##method
#define ZIMBLE_JNI_JOIN(prefix, method) ZIMBLE_JNI_JOIN2(prefix, method)
#define ZIMBLE_JNI_METHOD(method) ZIMBLE_JNI_JOIN(ZIMBLE_JNI_PREFIX, method)
#define ZIMBLE_JNI_STR2(x) #x
#define ZIMBLE_JNI_STR(x) ZIMBLE_JNI_STR2(x)

extern "C" {

// Registers the calling activity object for every later call into Java.
JNIEXPORT void JNICALL ZIMBLE_JNI_METHOD(initJNIBridge)(JNIEnv* env, jobject thiz);
// The profile's sign-in flags, for the activity's own sign-in logic. Any thread.
JNIEXPORT jboolean JNICALL ZIMBLE_JNI_METHOD(isRefuseGoogle)(JNIEnv*, jobject);
JNIEXPORT jboolean JNICALL ZIMBLE_JNI_METHOD(isLoginGoogle)(JNIEnv*, jobject);
// Set a flag (true for any non-zero value) and save the profile at once. Any thread.
JNIEXPORT void JNICALL ZIMBLE_JNI_METHOD(updateRefuseGoogle)(JNIEnv*, jobject, jboolean value);
JNIEXPORT void JNICALL ZIMBLE_JNI_METHOD(updateLoginGoogle)(JNIEnv*, jobject, jboolean value);

}  // extern "C"
