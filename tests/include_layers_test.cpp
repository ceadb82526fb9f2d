// The layers of the source tree, read from the #include "..." lines of every header and source
// file: a folder includes only the folders below it, so that the engine never learns of the
// game and the server never of the client. The rules are the one table below; a file under the
// folders of several rules answers to each of them. An include counts as the project's when its
// first part names a folder at the source root; anything else is the standard library or a
// third party, and free.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "support/joined_lines.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

struct LayerRule {
    /// The folders the rule holds for, relative to the source root, each ending in '/'.
    std::vector<std::string_view> folders;
    /// What their files may include of the project, as path prefixes.
    std::vector<std::string_view> mayInclude;
    std::string_view rule;
};

const std::vector<LayerRule> kLayers = {
    {{"engine/"}, {"engine/"}, "the engine includes only the engine"},
    {{"wire/"}, {"engine/", "wire/"}, "the wire records include only the engine"},
    {{"client/"},
     {"engine/", "wire/", "client/"},
     "the client includes nothing of the server, the hosts or the app"},
    {{"client/app/", "client/net/", "client/model/", "client/platform/", "client/services/",
      "client/ui/"},
     {"engine/", "wire/", "client/app/", "client/net/", "client/model/", "client/platform/",
      "client/services/", "client/ui/"},
     "the client's subsystems below the views include nothing above them"},
    {{"server/"},
     {"engine/", "wire/", "server/"},
     "the server shares only the engine and the wire records with the client"},
    {{"host/"}, {"engine/", "host/"}, "a host includes only the engine, whose interface it serves"},
};

bool IsSourceFile(const fs::path& file) {
    return file.extension() == ".h" || file.extension() == ".cpp";
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

/// The files under `folder` of the root, as paths relative to the root with '/' separators.
std::vector<std::string> SourceFiles(const fs::path& root, std::string_view folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root / folder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file() && IsSourceFile(it->path())) {
            files.push_back(it->path().lexically_relative(root).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

/// Every broken rule as "file:line: includes \"path\": rule", in file and line order; a rule
/// whose folders hold no file is reported too, since it would check nothing.
std::vector<std::string> LayerViolations(const fs::path& root,
                                         const std::vector<LayerRule>& rules) {
    static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<std::string> violations;
    std::vector<std::string> files;
    for (const LayerRule& rule : rules) {
        for (std::string_view folder : rule.folders) {
            const auto found = SourceFiles(root, folder);
            if (found.empty()) {
                violations.push_back(std::string(folder) + ": no source files, so \"" +
                                     std::string(rule.rule) + "\" checks nothing");
            }
            files.insert(files.end(), found.begin(), found.end());
        }
    }
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());

    for (const std::string& file : files) {
        std::ifstream in(root / file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch match;
            if (!std::regex_search(line, match, include)) {
                continue;
            }
            const std::string included = match[1];
            const auto slash = included.find('/');
            std::error_code error;
            if (slash == std::string::npos ||
                !fs::is_directory(root / included.substr(0, slash), error)) {
                continue;  // the standard library or a third party
            }
            for (const LayerRule& rule : rules) {
                const bool holds =
                    std::any_of(rule.folders.begin(), rule.folders.end(),
                                [&](auto folder) { return StartsWith(file, folder); });
                const bool allowed =
                    std::any_of(rule.mayInclude.begin(), rule.mayInclude.end(),
                                [&](auto prefix) { return StartsWith(included, prefix); });
                if (holds && !allowed) {
                    violations.push_back(file + ":" + std::to_string(number) + ": includes \"" +
                                         included + "\": " + std::string(rule.rule));
                }
            }
        }
    }
    return violations;
}

TEST(IncludeLayers, TheSourceTreeKeepsEveryLayer) {
    const auto violations = LayerViolations(IDLETOWER_SOURCE_ROOT, kLayers);
    EXPECT_TRUE(violations.empty()) << test::JoinedLines(violations);
}

// A small tree with one include of each kind, so that the check above cannot pass by reading
// nothing.
TEST(IncludeLayers, ReportsEachBrokenRuleWithFileAndLine) {
    test::ScratchFolder tree;
    const struct {
        const char* file;
        const char* text;
    } files[] = {
        {"engine/core/a.h",
         "#pragma once\n#include <vector>\n#include \"engine/core/b.h\"\n#include \"SDL.h\"\n"
         "#include \"nlohmann/json.hpp\"\n  #  include \"client/net/n.h\"\n"
         "// #include \"app/main.h\" is a comment\n"},
        {"engine/core/b.h", "#include \"app/x.h\"\n"},
        {"wire/w.h", "#include \"engine/core/a.h\"\n#include \"server/s.h\"\n"},
        {"client/net/n.h", "#include \"wire/w.h\"\n#include \"client/views/main/v.h\"\n"},
        {"client/views/main/v.h", "#include \"client/net/n.h\"\n#include \"host/h.h\"\n"},
        {"client/app/c.cpp", "#include \"client/ui/u.h\"\n"},
        {"client/model/m.cpp", "#include \"client/client_components.h\"\n"},
        {"client/platform/p.cpp", ""},
        {"client/services/s.cpp", ""},
        {"client/ui/u.h", ""},
        {"server/s.cpp", "#include \"wire/w.h\"\n#include \"client/net/n.h\"\n"},
        {"host/h.h", "#include \"engine/core/a.h\"\n#include \"client/net/n.h\"\n"},
        {"app/x.h", "#include \"server/s.h\"\n#include \"client/views/main/v.h\"\n"},
    };
    for (const auto& f : files) {
        fs::create_directories((tree / f.file).parent_path());
        test::WriteFile(tree / f.file, f.text);
    }

    EXPECT_THAT(
        LayerViolations(tree.Path(), kLayers),
        ::testing::ElementsAre(
            "client/model/m.cpp:1: includes \"client/client_components.h\": the client's "
            "subsystems below the views include nothing above them",
            "client/net/n.h:2: includes \"client/views/main/v.h\": the client's subsystems below "
            "the views include nothing above them",
            "client/views/main/v.h:2: includes \"host/h.h\": the client includes nothing of the "
            "server, the hosts or the app",
            "engine/core/a.h:6: includes \"client/net/n.h\": the engine includes only the engine",
            "engine/core/b.h:1: includes \"app/x.h\": the engine includes only the engine",
            "host/h.h:2: includes \"client/net/n.h\": a host includes only the engine, whose "
            "interface it serves",
            "server/s.cpp:2: includes \"client/net/n.h\": the server shares only the engine and "
            "the wire records with the client",
            "wire/w.h:2: includes \"server/s.h\": the wire records include only the engine"));
}

TEST(IncludeLayers, ARuleWhoseFolderIsGoneIsReported) {
    test::ScratchFolder tree;
    fs::create_directories(tree / "engine");
    test::WriteFile(tree / "engine/a.h", "#pragma once\n");
    const std::vector<LayerRule> rules = {
        {{"engine/"}, {"engine/"}, "engine alone"},
        {{"moved/"}, {"engine/"}, "moved alone"},
    };
    EXPECT_THAT(
        LayerViolations(tree.Path(), rules),
        ::testing::ElementsAre("moved/: no source files, so \"moved alone\" checks nothing"));
}

}  // namespace
