#include "host/jni/java_text.h"

#include "host/jni/utf16_text.h"

namespace host {

static_assert(sizeof(jchar) == sizeof(char16_t));

jstring ToJavaString(JNIEnv* env, std::string_view text) {
    const std::u16string units = Utf8ToUtf16(text);
    return env->NewString(reinterpret_cast<const jchar*>(units.data()),
                          static_cast<jsize>(units.size()));
}

std::string FromJavaString(JNIEnv* env, jstring text) {
    if (text == nullptr) {
        return {};
    }
    // Copied into our own buffer: no pinned array to release on any path.
    std::u16string units(static_cast<std::size_t>(env->GetStringLength(text)), u'\0');
    env->GetStringRegion(text, 0, static_cast<jsize>(units.size()),
                         reinterpret_cast<jchar*>(units.data()));
    return Utf16ToUtf8(units);
}

}  // namespace host
