/*
 * Reads the stored id and, unless it is valid, makes a new one and writes it over whatever was
 * there. DeviceId drives this: ReadId sorts the file into one FileState, which decides between
 * returning the id and replacing it, and sets the level and wording of the log line. A new id is
 * returned whether or not it could be written, so the caller always gets 32 lower-case hex digits.
 */
#include "engine/platform/device_id.h"

#include <optional>
#include <string_view>
#include <system_error>

#include "engine/log/log.h"
#include "engine/platform/guid.h"
#include "engine/platform/private_file.h"
#include "engine/platform/regular_file.h"

namespace engine {

namespace {

constexpr const char* kFileName = "device_id";
constexpr std::size_t kIdLength = 32;
// A valid file is 32 digits and a little white space; reading stops well past that.
constexpr std::size_t kReadLimit = 4096;

// Every state but Valid leads to a new id. They are kept apart for the log, where Missing is an
// ordinary first run and the others earn a warning.
enum class FileState { Missing, Unreadable, Empty, Malformed, Valid };

struct Reading {
    FileState state = FileState::Missing;
    std::string id;
};

// The result points into `text`, which must outlive it.
std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(kSpace);
    // " ab\n" has first 1 and last 2, so 2 - 1 + 1 = 2 characters are kept.
    return text.substr(first, last - first + 1);
}

/// The id in lower case, or nothing when the text is not exactly 32 hex digits.
std::optional<std::string> ParseId(std::string_view text) {
    const auto trimmed = Trimmed(text);
    // Measured after trimming, so the line end DeviceId writes (33 bytes in all) does not count.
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
    FileContents verdict;
    RegularFile in = RegularFile::Open(file, verdict);
    // Tested before IsOpen, since a missing file is not open either and would pass for unreadable.
    if (verdict.outcome == FileOutcome::Missing) {
        return {FileState::Missing, {}};
    }
    if (!in.IsOpen()) {
        return {FileState::Unreadable, {}};
    }
    std::string text;
    std::string reason;
    if (!in.ReadSome(text, kReadLimit, reason)) {
        return {FileState::Unreadable, {}};
    }
    // ParseId would reject blank text too, but the log would then call it malformed.
    if (Trimmed(text).empty()) {
        return {FileState::Empty, {}};
    }
    if (auto id = ParseId(text)) {
        in.MakeOwnerOnly();  // an id kept by an older version may be readable by others
        return {FileState::Valid, std::move(*id)};
    }
    return {FileState::Malformed, {}};
}

std::string NewId() {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string id;
    id.reserve(kIdLength);
    for (const auto byte : NewRandomBytes16()) {
        // High half first: 0xa7 becomes "a7", and 16 bytes make the 32 digits ParseId asks for.
        id += kDigits[byte >> 4];
        id += kDigits[byte & 0x0f];
    }
    return id;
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
    // ReplaceFile also makes the data folder when it is missing.
    if (const auto error = ReplaceFile(file, id + "\n", /*durable=*/true)) {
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
