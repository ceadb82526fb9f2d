/*
 * Puts the emulator's words, if any, before the program and its flags; without them the program's
 * path comes first.
 */
#include "support/launch_command.h"

#include "support/emulator_words.h"

namespace test {

std::vector<std::string> EmulatorWords() {
    std::vector<std::string> words;
    // The array ends with a null pointer, so a list holding only that yields no words.
    for (const char* const* word = kEmulatorWords; *word != nullptr; ++word) {
        words.emplace_back(*word);
    }
    return words;
}

std::vector<std::string> LaunchCommand(const std::string& executable,
                                       const std::vector<std::string>& flags) {
    std::vector<std::string> words = EmulatorWords();
    words.push_back(executable);
    words.insert(words.end(), flags.begin(), flags.end());
    return words;
}

}  // namespace test
