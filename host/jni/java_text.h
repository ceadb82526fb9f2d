// Strings across JNI, through UTF-16 (see utf16_text.h for why not JNI's UTF-8 functions).
#pragma once

#include <jni.h>

#include <string>
#include <string_view>

namespace host {

/// A new local reference to `text` as a Java string; null with an exception pending when the
/// JVM is out of memory.
jstring ToJavaString(JNIEnv* env, std::string_view text);

/// `text` in UTF-8; a null reference reads as the empty text.
std::string FromJavaString(JNIEnv* env, jstring text);

}  // namespace host
