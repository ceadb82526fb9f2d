#include "host/jni/game_bridge_natives.h"

#include <cstdint>
#include <optional>

#include "host/jni/callback_inbox.h"
#include "host/jni/java_text.h"

namespace host {

namespace {

// Runs on whichever Java thread sends. The Java side holds the bridge's lock across this call
// and clears the address under the same lock when the game goes, so the inbox is alive here.
void JNICALL Post(JNIEnv* env, jclass, jlong inbox, jstring object, jstring method, jstring text) {
    if (inbox == 0) {
        return;
    }
    engine::HostMessage message{FromJavaString(env, object), FromJavaString(env, method),
                                std::nullopt};
    if (text != nullptr) {
        message.text = FromJavaString(env, text);
    }
    reinterpret_cast<CallbackInbox*>(static_cast<std::intptr_t>(inbox))->Post(std::move(message));
}

}  // namespace

bool RegisterGameBridgeNatives(JNIEnv* env, jclass bridgeClass) {
    JNINativeMethod methods[] = {
        {const_cast<char*>("post"),
         const_cast<char*>("(JLjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&Post)},
    };
    return env->RegisterNatives(bridgeClass, methods, 1) == JNI_OK;
}

}  // namespace host
