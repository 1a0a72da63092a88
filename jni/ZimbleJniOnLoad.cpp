// The library's load entry: the Java VM that loads us is kept for every later JNI call.
#include <jni.h>

#include "engine/jni/jni_helper.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    eng::JniHelper::setJavaVM(vm);
    return JNI_VERSION_1_6;
}
