/*
 * Starts a Java virtual machine at the first call of TestJvm and keeps it in a static, so later
 * calls get the same pointer. A failed start is kept too: it is reported once, and from then on
 * both functions return null.
 */
#include "test_jvm.h"

#include <gtest/gtest.h>

#include <string>

namespace test {

JavaVM* TestJvm() {
    static JavaVM* const vm = [] {
        std::string classPath = std::string("-Djava.class.path=") + IDLETOWER_JNI_CLASS_PATH;
        // -Xcheck:jni makes the JVM itself check every JNI call this process makes.
        JavaVMOption options[] = {{classPath.data(), nullptr},
                                  {const_cast<char*>("-Xcheck:jni"), nullptr},
                                  {const_cast<char*>("-Xss2m"), nullptr}};
        JavaVMInitArgs arguments{};
        arguments.version = JNI_VERSION_10;
        arguments.nOptions = sizeof(options) / sizeof(options[0]);
        arguments.options = options;
        // An option the JVM does not know fails the start instead of being dropped silently.
        arguments.ignoreUnrecognized = JNI_FALSE;
        JavaVM* made = nullptr;
        JNIEnv* env = nullptr;
        const jint result = JNI_CreateJavaVM(&made, reinterpret_cast<void**>(&env), &arguments);
        if (result != JNI_OK) {
            ADD_FAILURE() << "the JVM did not start: " << result;
            return static_cast<JavaVM*>(nullptr);
        }
        return made;
    }();
    return vm;
}

JNIEnv* TestJniEnv() {
    JavaVM* vm = TestJvm();
    JNIEnv* env = nullptr;
    // A thread that is not attached gets null; nothing here attaches it.
    if (vm == nullptr || vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) {
        return nullptr;
    }
    return env;
}

}  // namespace test
