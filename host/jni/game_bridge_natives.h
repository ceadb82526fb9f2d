// The native side of the Java class GameBridge: its post method puts a callback into the inbox
// whose address the bridge object carries.
#pragma once

#include <jni.h>

namespace host {

/// Binds GameBridge's native methods to this library; false with an exception pending if the
/// class does not have them.
bool RegisterGameBridgeNatives(JNIEnv* env, jclass bridgeClass);

}  // namespace host
