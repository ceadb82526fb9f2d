// The Java stand-in activity, driven from C++: what it recorded, what it answers, and the
// callbacks it sends. A Java exception in any of these is a test failure.
#pragma once

#include <jni.h>

#include <optional>
#include <string>
#include <vector>

namespace test {

class StandIn {
  public:
    explicit StandIn(JNIEnv* env);
    ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    jobject Object() const { return _object; }

    /// Every call so far, one a line, each argument with its Java type: "share(int 2, String x)".
    std::vector<std::string> Calls();
    void Clear();
    void AnswerBool(const std::string& method, bool answer);
    void AnswerString(const std::string& method, const std::string& answer);
    void FailOn(const std::string& method);
    /// The code points of the last text the method received, in hexadecimal: "5C0F 660E".
    std::string CodePointsOf(const std::string& method);
    bool IsAttached();

    /// Sends a callback from the calling thread; false when the game has gone.
    bool CallBack(const std::string& object, const std::string& method,
                  const std::optional<std::string>& text);
    /// Sends a text that Java builds from code points, so no C++ conversion is involved.
    bool CallBackWithCodePoints(const std::string& object, const std::string& method,
                                const std::string& codePoints);
    /// Sends "thread:index" texts from Java threads of its own; how many the bridge took.
    int CallBackFromThreads(const std::string& object, const std::string& method, int threads,
                            int each);

  private:
    jmethodID Method(const char* name, const char* signature);
    jstring Text(const std::string& text);
    std::string Read(jobject text);
    void CheckNoException(const char* during);

    JNIEnv* _env;
    jclass _class = nullptr;
    jobject _object = nullptr;
};

}  // namespace test
