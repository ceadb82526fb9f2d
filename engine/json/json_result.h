// The outcome of reading a record: the record, or a text saying why it could not be read. The
// error text names the key path and the expected type, never the values read, so it can go to
// the log even when the text held secrets. A failed read leaves `value` at its defaults.
#pragma once

#include <string>

namespace engine {

template <class T>
struct JsonResult {
    T value{};
    /// Empty exactly when the read succeeded.
    std::string error;

    explicit operator bool() const { return error.empty(); }
};

}  // namespace engine
