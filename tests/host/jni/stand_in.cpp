/*
 * Drives a Java object of class idletower/host/StandInActivity through JNI, so that C++ tests can
 * set its answers, read its record and make it send callbacks. The constructor finds the class and
 * makes the object; the other calls look up their Java method through Method, turn any strings
 * into Java ones through Text, and then pass through CheckNoException, which makes a Java
 * exception a test failure. All of it uses the one JNIEnv given at construction, and a JNIEnv
 * belongs to its thread, so an object must be used and destroyed on the thread that made it.
 */
#include "stand_in.h"

#include <gtest/gtest.h>

#include <sstream>

#include "host/jni/java_text.h"

namespace test {

namespace {

// Three strings in, a boolean out: callBack and callBackWithCodePoints share this shape, and only
// the name tells them apart.
constexpr const char* kSendSignature = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Z";

}  // namespace

StandIn::StandIn(JNIEnv* env) : _env(env) {
    const jclass found = env->FindClass("idletower/host/StandInActivity");
    CheckNoException("finding the stand-in");
    if (found == nullptr) {
        return;
    }
    // The references from FindClass and NewObject are local; the global copies keep class and
    // object alive until the destructor. _class must be set before the first Method call, which
    // looks in it.
    _class = static_cast<jclass>(env->NewGlobalRef(found));
    const jobject made = env->NewObject(_class, Method("<init>", "()V"));
    CheckNoException("making the stand-in");
    _object = env->NewGlobalRef(made);
    env->DeleteLocalRef(made);
    env->DeleteLocalRef(found);
}

StandIn::~StandIn() {
    if (_object != nullptr) {
        _env->DeleteGlobalRef(_object);
    }
    if (_class != nullptr) {
        _env->DeleteGlobalRef(_class);
    }
}

jmethodID StandIn::Method(const char* name, const char* signature) {
    const jmethodID method = _env->GetMethodID(_class, name, signature);
    CheckNoException(name);
    return method;
}

// Most JNI functions must not be called while an exception is pending, so it is cleared here
// before the caller goes on. ADD_FAILURE does not end the test: the caller continues with whatever
// the failed call returned.
void StandIn::CheckNoException(const char* during) {
    if (_env->ExceptionCheck()) {
        _env->ExceptionDescribe();
        _env->ExceptionClear();
        ADD_FAILURE() << "Java threw during " << during;
    }
}

jstring StandIn::Text(const std::string& text) {
    return host::ToJavaString(_env, text);
}

// Takes over the local reference: it is deleted here, so callers must not use it afterwards.
std::string StandIn::Read(jobject text) {
    std::string read = host::FromJavaString(_env, static_cast<jstring>(text));
    _env->DeleteLocalRef(text);
    return read;
}

std::vector<std::string> StandIn::Calls() {
    const jobject all = _env->CallObjectMethod(_object, Method("calls", "()Ljava/lang/String;"));
    CheckNoException("calls");
    std::vector<std::string> lines;
    std::istringstream in(Read(all));
    // A last line break adds no empty entry: "a\nb\n" gives two lines, and an empty text gives
    // none.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

void StandIn::Clear() {
    _env->CallVoidMethod(_object, Method("clear", "()V"));
    CheckNoException("clear");
}

void StandIn::AnswerBool(const std::string& method, bool answer) {
    const jstring name = Text(method);
    _env->CallVoidMethod(_object, Method("answerBool", "(Ljava/lang/String;Z)V"), name,
                         answer ? JNI_TRUE : JNI_FALSE);
    CheckNoException("answerBool");
    _env->DeleteLocalRef(name);
}

void StandIn::AnswerString(const std::string& method, const std::string& answer) {
    const jstring name = Text(method);
    const jstring text = Text(answer);
    _env->CallVoidMethod(_object, Method("answerString", "(Ljava/lang/String;Ljava/lang/String;)V"),
                         name, text);
    CheckNoException("answerString");
    _env->DeleteLocalRef(name);
    _env->DeleteLocalRef(text);
}

void StandIn::FailOn(const std::string& method) {
    const jstring name = Text(method);
    _env->CallVoidMethod(_object, Method("failOn", "(Ljava/lang/String;)V"), name);
    CheckNoException("failOn");
    _env->DeleteLocalRef(name);
}

std::string StandIn::CodePointsOf(const std::string& method) {
    const jstring name = Text(method);
    const jobject codes = _env->CallObjectMethod(
        _object, Method("codePointsOf", "(Ljava/lang/String;)Ljava/lang/String;"), name);
    CheckNoException("codePointsOf");
    _env->DeleteLocalRef(name);
    return Read(codes);
}

bool StandIn::IsAttached() {
    const jboolean attached = _env->CallBooleanMethod(_object, Method("isAttached", "()Z"));
    CheckNoException("isAttached");
    return attached == JNI_TRUE;
}

bool StandIn::CallBack(const std::string& object, const std::string& method,
                       const std::optional<std::string>& text) {
    const jstring target = Text(object);
    const jstring name = Text(method);
    // Without a text Java gets null; a present text, even an empty one, goes through Text.
    const jstring carried = text ? Text(*text) : nullptr;
    const jboolean taken =
        _env->CallBooleanMethod(_object, Method("callBack", kSendSignature), target, name, carried);
    CheckNoException("callBack");
    for (jstring local : {target, name, carried}) {
        _env->DeleteLocalRef(local);
    }
    return taken == JNI_TRUE;
}

bool StandIn::CallBackWithCodePoints(const std::string& object, const std::string& method,
                                     const std::string& codePoints) {
    const jstring target = Text(object);
    const jstring name = Text(method);
    const jstring codes = Text(codePoints);
    const jboolean taken = _env->CallBooleanMethod(
        _object, Method("callBackWithCodePoints", kSendSignature), target, name, codes);
    CheckNoException("callBackWithCodePoints");
    for (jstring local : {target, name, codes}) {
        _env->DeleteLocalRef(local);
    }
    return taken == JNI_TRUE;
}

int StandIn::CallBackFromThreads(const std::string& object, const std::string& method, int threads,
                                 int each) {
    const jstring target = Text(object);
    const jstring name = Text(method);
    // The compiler does not check variadic arguments against the signature, so the two strings and
    // the two ints must keep its order.
    const jint taken = _env->CallIntMethod(
        _object, Method("callBackFromThreads", "(Ljava/lang/String;Ljava/lang/String;II)I"), target,
        name, threads, each);
    CheckNoException("callBackFromThreads");
    _env->DeleteLocalRef(target);
    _env->DeleteLocalRef(name);
    return taken;
}

}  // namespace test
