/*
 * Forwards the game's calls to methods of a Java object and carries that object's callbacks back.
 * The constructor finds the bridge class, binds its natives, makes a bridge holding the inbox's
 * address and passes it to the activity; only when all that succeeds is _connected set, and until
 * then calls return an empty answer. After that, calls run through Invoke, which derives a JNI
 * signature from the argument types, takes the method id from a cache and turns a Java exception
 * into a log line. Advance moves queued callbacks to the World. The destructor must close the
 * bridge before the inbox is freed.
 */
#include "host/jni/jni_host.h"

#include <cstdint>
#include <variant>
#include <vector>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "host/jni/callback_inbox.h"
#include "host/jni/game_bridge_natives.h"
#include "host/jni/java_text.h"

namespace host {

namespace {

// Written with dots because ClassLoader.loadClass takes names in that form; JNI signatures and
// FindClass want slashes, as in the line below.
constexpr const char* kBridgeClass = "idletower.host.GameBridge";
constexpr const char* kAttachSignature = "(Lidletower/host/GameBridge;)V";

// Android declares the out-parameter as JNIEnv**, the desktop JDKs as void**.
template <class Vm>
jint AttachThread(Vm* vm, JNIEnv** env) {
    // The test must sit in a template: there the branch that does not fit this JDK's header is
    // dropped instead of failing to compile.
    if constexpr (requires { vm->AttachCurrentThread(env, nullptr); }) {
        return vm->AttachCurrentThread(env, nullptr);
    } else {
        return vm->AttachCurrentThread(reinterpret_cast<void**>(env), nullptr);
    }
}

// The game's thread is a native one that never returns to Java, so its local references would
// live until it ends: every call frees its own.
class LocalFrame {
  public:
    LocalFrame(JNIEnv* env, std::size_t capacity)
        : _env(env), _pushed(env->PushLocalFrame(static_cast<jint>(capacity)) == JNI_OK) {}
    ~LocalFrame() {
        // A failed push left no frame of ours, so popping anyway would free the local references
        // of the frame outside.
        if (_pushed) {
            _env->PopLocalFrame(nullptr);
        }
    }
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;
    bool Pushed() const { return _pushed; }

  private:
    JNIEnv* _env;
    bool _pushed;
};

}  // namespace

// The inbox is made before the body runs because Connect hands its address to Java. Each early
// return leaves _connected false and the object usable.
JniHost::JniHost(engine::World& world, JavaVM* vm, jobject activity)
    : _world(world), _log(world.GetLog()), _vm(vm), _inbox(std::make_unique<CallbackInbox>()) {
    JNIEnv* env = Env();
    if (env == nullptr) {
        _log.Error("jni host: this thread cannot be attached to the JVM; host calls do nothing");
        return;
    }
    if (activity == nullptr) {
        _log.Error("jni host: no activity was given; host calls do nothing");
        return;
    }
    Connect(env, activity);
}

// Each step needs the one before it, and a failure simply returns: local references go with the
// frame, and the global ones already stored in members are released by the destructor.
void JniHost::Connect(JNIEnv* env, jobject activity) {
    LocalFrame frame(env, 16);
    if (!frame.Pushed()) {
        Failed(env, "starting");
        return;
    }
    // Global references, since the frame frees its local ones on return while later calls still
    // need the activity and its class.
    _activity = env->NewGlobalRef(activity);
    _activityClass = static_cast<jclass>(env->NewGlobalRef(env->GetObjectClass(activity)));

    // The bridge class is looked up through the activity's own class loader: on a phone a thread
    // that Java did not start finds only the system's classes by name.
    const jclass classType = env->FindClass("java/lang/Class");
    if (Failed(env, "finding java.lang.Class")) {
        return;
    }
    const jmethodID getLoader =
        env->GetMethodID(classType, "getClassLoader", "()Ljava/lang/ClassLoader;");
    // The call is made on the class object itself. If GetMethodID failed, its exception is pending
    // and no further call may be made, so the null skips ahead to the one check below.
    const jobject loader = getLoader ? env->CallObjectMethod(_activityClass, getLoader) : nullptr;
    if (Failed(env, "asking the activity for its class loader")) {
        return;
    }
    // Not an exception: Java reports the bootstrap loader as null.
    if (loader == nullptr) {
        _log.Error("jni host: the activity's class has no class loader; host calls do nothing");
        return;
    }
    const jclass loaderType = env->GetObjectClass(loader);
    const jmethodID loadClass =
        env->GetMethodID(loaderType, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    const jstring bridgeName = loadClass ? ToJavaString(env, kBridgeClass) : nullptr;
    const auto bridgeClass =
        bridgeName ? static_cast<jclass>(env->CallObjectMethod(loader, loadClass, bridgeName))
                   : nullptr;
    if (Failed(env, "loading the bridge class")) {
        return;
    }
    if (bridgeClass == nullptr) {
        _log.Error(
            "jni host: the activity's class loader has no bridge class; host calls do nothing");
        return;
    }
    // Bound before an instance exists, so no Java code can call a native method of the bridge that
    // has no function behind it yet.
    if (!RegisterGameBridgeNatives(env, bridgeClass)) {
        Failed(env, "binding the bridge's native methods");
        return;
    }
    const jmethodID make = env->GetMethodID(bridgeClass, "<init>", "(J)V");
    // Looked up before the bridge is made: without a way to close it, no bridge is created, and so
    // a non-null _bridge implies a usable _close.
    _close = make ? env->GetMethodID(bridgeClass, "close", "()V") : nullptr;
    // The Java constructor takes a long, "(J)V", so the inbox's address travels as a 64-bit
    // integer. The inbox must stay at that address until the bridge is closed.
    const jobject bridge =
        _close ? env->NewObject(bridgeClass, make,
                                static_cast<jlong>(reinterpret_cast<std::intptr_t>(_inbox.get())))
               : nullptr;
    if (Failed(env, "making the bridge")) {
        return;
    }
    _bridge = env->NewGlobalRef(bridge);

    const jmethodID attach = MethodOf(env, "attachGame", kAttachSignature);
    if (attach == nullptr) {
        return;
    }
    // Java may keep the bridge even if this call throws. _bridge is already set by then, so the
    // destructor still closes it.
    env->CallVoidMethod(_activity, attach, _bridge);
    if (!Failed(env, "attachGame")) {
        _connected = true;
    }
}

// The inbox is freed after this body, when the members are destroyed, so closing has to happen
// here. If close throws, the inbox is leaked on purpose, as when there is no environment.
JniHost::~JniHost() {
    JNIEnv* env = Env();
    if (env == nullptr) {
        // The Java side may still hold the inbox's address: better a small leak than a callback
        // into freed memory.
        (void)_inbox.release();
        return;
    }
    if (_bridge != nullptr) {
        env->CallVoidMethod(_bridge, _close);
        if (Failed(env, "closing the bridge")) {
            (void)_inbox.release();
        }
    }
    for (jobject reference : {_bridge, static_cast<jobject>(_activityClass), _activity}) {
        if (reference != nullptr) {
            env->DeleteGlobalRef(reference);
        }
    }
    // A thread can only detach itself, and one that was attached by somebody else must stay
    // attached. The default id matches no running thread, so nothing is detached when this host
    // attached none.
    if (_attachedThread == std::this_thread::get_id()) {
        _vm->DetachCurrentThread();
    }
}

// A JNIEnv belongs to one thread, so it is asked for on each use and not stored. A thread unknown
// to the JVM is attached on the way; null means that failed.
JNIEnv* JniHost::Env() {
    JNIEnv* env = nullptr;
    const jint state = _vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (state == JNI_OK) {
        return env;
    }
    if (state == JNI_EDETACHED && AttachThread(_vm, &env) == JNI_OK) {
        // Only the first thread attached here is remembered, for the destructor to detach.
        if (_attachedThread == std::thread::id()) {
            _attachedThread = std::this_thread::get_id();
        }
        return env;
    }
    return nullptr;
}

// The key joins name and signature, such as "vibrate(I)V", so overloads get separate entries. Ids
// stay valid while the class is loaded, which the global reference to it ensures. A miss is not
// cached: it is looked up and logged again at the next call.
jmethodID JniHost::MethodOf(JNIEnv* env, std::string_view name, const std::string& signature) {
    std::string key(name);
    key += signature;
    const auto found = _methods.find(key);
    if (found != _methods.end()) {
        return found->second;
    }
    const jmethodID method =
        env->GetMethodID(_activityClass, std::string(name).c_str(), signature.c_str());
    if (method == nullptr) {
        // GetMethodID throws when it finds nothing. Clearing that here means callers that get null
        // have no exception left to handle.
        env->ExceptionClear();
        _log.Warning("jni host: the activity has no method " + key);
        return nullptr;
    }
    _methods.emplace(std::move(key), method);
    return method;
}

bool JniHost::Failed(JNIEnv* env, std::string_view during) {
    if (!env->ExceptionCheck()) {
        return false;
    }
    const jthrowable thrown = env->ExceptionOccurred();
    // Cleared before anything else, because the lookups and the toString call below are not
    // allowed while an exception is pending.
    env->ExceptionClear();
    std::string what = "an exception";
    LocalFrame frame(env, 4);
    const jclass objectType = frame.Pushed() ? env->FindClass("java/lang/Object") : nullptr;
    const jmethodID toString =
        objectType ? env->GetMethodID(objectType, "toString", "()Ljava/lang/String;") : nullptr;
    const jobject text = toString ? env->CallObjectMethod(thrown, toString) : nullptr;
    // Covers a failed frame, a failed lookup and a toString that itself throws: the second
    // exception is dropped and the log says "an exception".
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
    } else if (text != nullptr) {
        what = FromJavaString(env, static_cast<jstring>(text));
    }
    // This reference was made before the frame was pushed, so the frame's pop does not free it.
    env->DeleteLocalRef(thrown);
    _log.Warning("jni host: " + std::string(during) + " threw " + what);
    return true;
}

// The answer's ok turns true only at the end, after a call that did not throw; each earlier return
// leaves it false.
JniHost::Answer JniHost::Invoke(std::string_view method, const engine::HostArguments& arguments,
                                Result result) {
    Answer answer;
    JNIEnv* env = _connected ? Env() : nullptr;
    if (env == nullptr) {
        return answer;
    }
    // Room for a string per argument and a string result, with one to spare.
    LocalFrame frame(env, arguments.size() + 2);
    if (!frame.Pushed()) {
        Failed(env, method);
        return answer;
    }
    std::string signature = "(";
    std::vector<jvalue> values;
    for (const engine::HostArgument& argument : arguments) {
        jvalue value{};
        if (const auto* text = std::get_if<std::string>(&argument)) {
            value.l = ToJavaString(env, *text);
            if (value.l == nullptr) {
                Failed(env, method);
                return answer;
            }
            signature += "Ljava/lang/String;";
        } else if (const auto* number = std::get_if<std::int32_t>(&argument)) {
            value.i = *number;
            signature += 'I';
        } else {
            value.f = std::get<float>(argument);
            signature += 'F';
        }
        values.push_back(value);
    }
    // The signature is complete now: a string and an int with a boolean result give
    // "(Ljava/lang/String;I)Z". It must match the Java declaration exactly, or the lookup finds
    // nothing.
    signature += result == Result::Void   ? ")V"
                 : result == Result::Bool ? ")Z"
                                          : ")Ljava/lang/String;";

    const jmethodID id = MethodOf(env, method, signature);
    if (id == nullptr) {
        return answer;
    }
    switch (result) {
        case Result::Void:
            env->CallVoidMethodA(_activity, id, values.data());
            break;
        case Result::Bool:
            answer.boolean = env->CallBooleanMethodA(_activity, id, values.data());
            break;
        case Result::String: {
            const jobject text = env->CallObjectMethodA(_activity, id, values.data());
            // After an exception the result has no meaning and the string may not be read, so the
            // exception is left for Failed below.
            if (!env->ExceptionCheck()) {
                answer.text = FromJavaString(env, static_cast<jstring>(text));
            }
            break;
        }
    }
    answer.ok = !Failed(env, std::string(method) + signature);
    return answer;
}

void JniHost::Call(std::string_view method, const engine::HostArguments& arguments) {
    Invoke(method, arguments, Result::Void);
}

bool JniHost::CallBool(std::string_view method, const engine::HostArguments& arguments) {
    const Answer answer = Invoke(method, arguments, Result::Bool);
    // False stands both for a Java false and for a call that failed; only the log tells them
    // apart.
    return answer.ok && answer.boolean == JNI_TRUE;
}

std::string JniHost::CallString(std::string_view method, const engine::HostArguments& arguments) {
    Answer answer = Invoke(method, arguments, Result::String);
    return answer.ok ? std::move(answer.text) : std::string();
}

void JniHost::Vibrate(std::int32_t milliseconds) {
    Invoke("vibrate", {milliseconds}, Result::Void);
}

void JniHost::Advance(double gameTime) {
    (void)gameTime;
    // Runs on the game's thread, so the World is not touched from the Java threads that queued the
    // messages.
    for (engine::HostMessage& message : _inbox->TakeAll()) {
        _world.PostHostMessage(std::move(message));
    }
}

}  // namespace host
