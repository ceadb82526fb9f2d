// The host of a phone: the game's host calls go to the Java activity as calls of its methods of
// the same names, with Java's types for the arguments (String, int, float) and results
// (boolean, String). The activity answers later through the GameBridge it is given: those
// callbacks may come from any Java thread, are only queued there, and reach the World's
// message queue on the game's thread in Advance, between frames.
// A Java exception in a call, or a method the activity lacks, is one log line; the call then
// answers false or "".
// Supports: every host method, vibration. Does not: own the JVM (the activity's process does).
#pragma once

#include <jni.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "engine/platform/host_bridge.h"

namespace engine {
class Log;
class World;
}  // namespace engine

namespace host {

class CallbackInbox;

class JniHost final : public engine::HostBridge {
  public:
    /// `activity` implements idletower.host.HostActivity; the host keeps a reference of its own
    /// to it and hands it a GameBridge at once.
    JniHost(engine::World& world, JavaVM* vm, jobject activity);
    /// Closes the bridge: a later callback from Java is dropped, not delivered to freed memory.
    ~JniHost() override;
    JniHost(const JniHost&) = delete;
    JniHost& operator=(const JniHost&) = delete;

    void Call(std::string_view method, const engine::HostArguments& arguments) override;
    bool CallBool(std::string_view method, const engine::HostArguments& arguments) override;
    std::string CallString(std::string_view method,
                           const engine::HostArguments& arguments) override;
    void Vibrate(std::int32_t milliseconds) override;
    void Advance(double gameTime) override;

    /// False when the activity could not be given its bridge (the failure was logged).
    bool Connected() const { return _connected; }

  private:
    enum class Result { Void, Bool, String };
    struct Answer {
        bool ok = false;
        jboolean boolean = JNI_FALSE;
        std::string text;
    };

    Answer Invoke(std::string_view method, const engine::HostArguments& arguments, Result result);
    JNIEnv* Env();
    void Connect(JNIEnv* env, jobject activity);
    /// The activity's method, looked up once; null (logged) when it has none.
    jmethodID MethodOf(JNIEnv* env, std::string_view name, const std::string& signature);
    /// Logs and clears a pending Java exception; true if there was one.
    bool Failed(JNIEnv* env, std::string_view during);

    engine::World& _world;
    engine::Log& _log;
    JavaVM* _vm;
    std::unique_ptr<CallbackInbox> _inbox;
    jobject _activity = nullptr;  // global references from here on
    jclass _activityClass = nullptr;
    jobject _bridge = nullptr;
    jmethodID _close = nullptr;
    bool _connected = false;
    std::map<std::string, jmethodID, std::less<>> _methods;  // by name and signature
    std::thread::id _attachedThread;  // the thread this host attached to the JVM, if any
};

}  // namespace host
