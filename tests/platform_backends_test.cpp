// What only one kind of system has (its process files, its home and data folder conventions, its
// user database, its certificate paths, its device id file) is named only in the engine's
// platform backends, the files "<name>_<system>.cpp", so that another system's build replaces
// those files and nothing else. The markers are looked for in code, not in comments.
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

struct Marker {
    /// Text every match holds, looked for first: a regex on every line is slow.
    std::string_view hint;
    std::regex pattern;
    std::string_view what;
};

const std::vector<std::string_view> kFolders = {"engine", "wire",  "client", "host",
                                                "app",    "bench", "tools",  "server"};

const std::vector<Marker>& Markers() {
    static const std::vector<Marker> markers = {
        {"/proc/", std::regex(R"re("/proc/)re"), "a process file"},
        {"getenv", std::regex(R"re(getenv\s*\(\s*"(HOME|XDG_[A-Z_]+)")re"), "a home or XDG folder"},
        {"getpw", std::regex(R"re(\bgetpw(uid|nam)(_r)?\s*\()re"), "the user database"},
        {"/etc/", std::regex(R"re(/etc/ssl|/etc/pki)re"), "a certificate path"},
        {"machine-id", std::regex(R"re(machine-id)re"), "the system's machine id"},
    };
    return markers;
}

bool IsBackend(const fs::path& file) {
    const std::string stem = file.stem().string();
    return file.extension() == ".cpp" && (stem.ends_with("_linux") || stem.ends_with("_android"));
}

/// The line without a trailing // comment; a whole comment line is empty. Strings holding "//"
/// are rare enough in this code not to matter, and would only hide a marker after them.
std::string Code(const std::string& line) {
    const auto comment = line.find("//");
    const auto quote = line.find('"');
    if (comment == std::string::npos || (quote != std::string::npos && quote < comment)) {
        return line;
    }
    return line.substr(0, comment);
}

/// Every marker outside a backend as "file:line: names <what>", in file and line order.
std::vector<std::string> MarkersOutsideBackends(const fs::path& root) {
    std::vector<std::string> files;
    for (std::string_view folder : kFolders) {
        std::error_code error;
        for (fs::recursive_directory_iterator it(root / folder, error), end; !error && it != end;
             it.increment(error)) {
            const auto& path = it->path();
            if (it->is_regular_file() && (path.extension() == ".h" || path.extension() == ".cpp") &&
                !IsBackend(path)) {
                files.push_back(path.lexically_relative(root).generic_string());
            }
        }
    }
    std::sort(files.begin(), files.end());

    std::vector<std::string> found;
    for (const std::string& file : files) {
        std::ifstream in(root / file);
        std::string line;
        bool inBlockComment = false;
        for (int number = 1; std::getline(in, line); ++number) {
            if (inBlockComment || line.find("/*") != std::string::npos) {
                inBlockComment = line.find("*/") == std::string::npos;
                continue;
            }
            const std::string code = Code(line);
            for (const Marker& marker : Markers()) {
                if (code.find(marker.hint) != std::string::npos &&
                    std::regex_search(code, marker.pattern)) {
                    found.push_back(file + ":" + std::to_string(number) + ": names " +
                                    std::string(marker.what));
                }
            }
        }
    }
    return found;
}

TEST(PlatformBackends, TheSourceTreeNamesSystemThingsOnlyInBackends) {
    const auto found = MarkersOutsideBackends(IDLETOWER_SOURCE_ROOT);
    EXPECT_TRUE(found.empty()) << test::JoinedLines(found);
}

// A small tree with each marker once, in code, in comments and in backends, so that the check
// above cannot pass by matching nothing.
TEST(PlatformBackends, ReportsEachMarkerInCodeAndNoneInCommentsOrBackends) {
    test::ScratchFolder tree;
    const struct {
        const char* file;
        const char* text;
    } files[] = {
        {"engine/a.cpp",
         "std::ifstream in(\"/proc/self/status\");\n"
         "// reads /proc/self/status\n"},
        {"engine/platform/a_linux.cpp", "std::ifstream in(\"/proc/self/status\");\n"},
        {"engine/platform/a_android.cpp", "getenv(\"HOME\");\n"},
        {"client/b.h",
         "/* getenv(\"HOME\")\n   getpwuid(0) */\nconst char* h = getenv(\"HOME\");\n"},
        {"app/c.cpp", "x = std::getenv( \"XDG_DATA_HOME\" );\ny = getpwuid(uid);\n"},
        {"bench/d.cpp", "curl(\"/etc/ssl/certs/ca-certificates.crt\"); // ok\n"},
        {"server/e.cpp", "read(\"/etc/machine-id\");\n"},
        {"tests/f.cpp", "read(\"/proc/self/status\");\n"},
        {"host/g.cpp", "const char* display = getenv(\"DISPLAY\");\n"},
    };
    for (const auto& f : files) {
        fs::create_directories((tree / f.file).parent_path());
        test::WriteFile(tree / f.file, f.text);
    }
    EXPECT_THAT(MarkersOutsideBackends(tree.Path()),
                ::testing::ElementsAre("app/c.cpp:1: names a home or XDG folder",
                                       "app/c.cpp:2: names the user database",
                                       "bench/d.cpp:1: names a certificate path",
                                       "client/b.h:3: names a home or XDG folder",
                                       "engine/a.cpp:1: names a process file",
                                       "server/e.cpp:1: names the system's machine id"));
}

}  // namespace
