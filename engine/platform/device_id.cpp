#include "engine/platform/device_id.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>

#include "engine/log/log.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/guid.h"

namespace engine {

namespace {

constexpr const char* kFileName = "device_id";
constexpr std::size_t kIdLength = 32;
// A valid file is 32 digits and a little white space; reading stops well past that.
constexpr std::size_t kReadLimit = 4096;

enum class FileState { Missing, Unreadable, Empty, Malformed, Valid };

struct Reading {
    FileState state = FileState::Missing;
    std::string id;
};

std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

/// The id in lower case, or nothing when the text is not exactly 32 hex digits.
std::optional<std::string> ParseId(std::string_view text) {
    const auto trimmed = Trimmed(text);
    if (trimmed.size() != kIdLength) {
        return std::nullopt;
    }
    std::string id;
    id.reserve(kIdLength);
    for (char c : trimmed) {
        if (c >= '0' && c <= '9') {
            id += c;
        } else if (c >= 'a' && c <= 'f') {
            id += c;
        } else if (c >= 'A' && c <= 'F') {
            id += static_cast<char>(c - 'A' + 'a');
        } else {
            return std::nullopt;
        }
    }
    return id;
}

Reading ReadId(const std::filesystem::path& file) {
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        return {FileState::Missing, {}};
    }
    if (error || status.type() != std::filesystem::file_type::regular) {
        return {FileState::Unreadable, {}};
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return {FileState::Unreadable, {}};
    }
    std::string text(kReadLimit, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) {
        return {FileState::Unreadable, {}};
    }
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (Trimmed(text).empty()) {
        return {FileState::Empty, {}};
    }
    if (auto id = ParseId(text)) {
        return {FileState::Valid, std::move(*id)};
    }
    return {FileState::Malformed, {}};
}

std::string NewId() {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string id;
    id.reserve(kIdLength);
    for (const auto byte : NewRandomBytes16()) {
        id += kDigits[byte >> 4];
        id += kDigits[byte & 0x0f];
    }
    return id;
}

std::error_code LastError() {
    return {errno, std::system_category()};
}

std::error_code WriteAll(int descriptor, std::string_view text) {
    while (!text.empty()) {
        const auto written = ::write(descriptor, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return LastError();
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

/// Makes the renamed entry itself durable; without it a power loss may bring the old file back.
std::error_code SyncFolder(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return LastError();
    }
    std::error_code error;
    if (::fsync(descriptor) != 0) {
        error = LastError();
    }
    ::close(descriptor);
    return error;
}

/// Replaces the file by one holding `text`: readers see the old file or the new one, never a
/// part of either.
std::error_code WriteAtomically(const std::filesystem::path& file, std::string_view text) {
    const auto folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    if (auto error = CreatePrivateFolder(folder)) {
        return error;
    }
    std::string temporary = (folder / (file.filename().string() + ".XXXXXX")).string();
    const int descriptor = ::mkstemp(temporary.data());  // owner-only, a name nobody else holds
    if (descriptor < 0) {
        return LastError();
    }
    std::error_code error = WriteAll(descriptor, text);
    if (!error && ::fsync(descriptor) != 0) {
        error = LastError();
    }
    if (::close(descriptor) != 0 && !error) {
        error = LastError();
    }
    if (!error && std::rename(temporary.c_str(), file.c_str()) != 0) {
        error = LastError();
    }
    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    return SyncFolder(folder);
}

std::string_view Describe(FileState state) {
    switch (state) {
        case FileState::Missing:
            return "missing";
        case FileState::Unreadable:
            return "unreadable";
        case FileState::Empty:
            return "empty";
        case FileState::Malformed:
            return "malformed";
        case FileState::Valid:
            break;
    }
    return "valid";
}

}  // namespace

std::string DeviceId(const std::filesystem::path& dataFolder, Log& log) {
    const auto file = dataFolder / kFileName;
    const auto reading = ReadId(file);
    if (reading.state == FileState::Valid) {
        return reading.id;
    }

    auto id = NewId();
    const std::string where = "device id file \"" + file.string() + "\"";
    if (const auto error = WriteAtomically(file, id + "\n")) {
        log.Error(where + " is " + std::string(Describe(reading.state)) +
                  " and cannot be written (" + error.message() +
                  "); using an id for this run only");
    } else if (reading.state == FileState::Missing) {
        // The first run of an installation: nothing is wrong.
        log.Info(where + " made for a new installation");
    } else {
        log.Warning(where + " was " + std::string(Describe(reading.state)) +
                    "; replaced it with a new device id");
    }
    return id;
}

}  // namespace engine
