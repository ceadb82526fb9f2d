// Answers broken on purpose, by a table: a mutation names an API id, a field path in its answer
// record and what to put there, and is applied to every answer of that id that has the field.
// A path is keys joined by '.', and "key[]" walks every element of a list ("rankItems[].photo").
// The cases group mutations by what they attack (types, ranges, huge and non-finite numbers,
// long texts, lists of thousands, rates, pictures); the fault layer (fault_server.h) applies
// them to real answers, the hostile-server test and `--avatar-bombs` use them.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

enum class Put {
    Json,    // `value` is the JSON text put in place of the field
    Text,    // a text of `value` repeated `count` times
    Append,  // the field's own text followed by `value` repeated `count` times
    Repeat,  // the list holds `count` copies of its first element (`value` when it is empty)
};

struct Mutation {
    std::string_view id;
    std::string_view path;
    Put put = Put::Json;
    std::string_view value;
    std::size_t count = 0;
};

enum class AvatarFault {
    None,
    Bomb,      // a decodable PNG of 20,000 x 20,000 pixels
    HugeBody,  // a small PNG followed by zero bytes up to kHugeAvatarBytes
};

inline constexpr std::size_t kHugeAvatarBytes = 64 * 1024 * 1024;

struct HostileCase {
    /// A name fit for a test ("LevelUpLevelMax").
    std::string_view name;
    std::string_view what;
    std::vector<Mutation> mutations;
    AvatarFault avatars = AvatarFault::None;
};

/// Every case, in the order of the report.
std::vector<HostileCase> HostileCases();

/// `answer` (the JSON text of one answer record of `id`) with every mutation of `id` applied
/// whose field it has; empty when none applied or the text is not JSON.
std::optional<std::string> MutateAnswer(std::span<const Mutation> mutations, std::string_view id,
                                        const std::string& answer);

}  // namespace app
