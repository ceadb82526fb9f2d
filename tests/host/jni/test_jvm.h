// The one JVM of the JNI test process (a process cannot start a second), made at first use with
// the bridge's and the stand-in's classes on its class path, on the thread that first asks.
#pragma once

#include <jni.h>

namespace test {

JavaVM* TestJvm();
/// The calling thread's JNI environment (the thread that made the JVM is attached already).
JNIEnv* TestJniEnv();

}  // namespace test
