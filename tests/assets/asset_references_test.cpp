// Every asset that scene data or code names is there: the sprites, sounds, clips, templates,
// materials and data files that scene and template files and the client's sources refer to by
// path, and every string-table key that labels (UILocalize) and the client's text lookups use.
// Keys of the table that nothing uses are listed, not failed: the server's messages and texts
// made from parts are not found by a scan.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "client/services/byte_reader.h"
#include "support/asset_files.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

using test::kAssets;
using test::ReadFile;
const fs::path kSources = fs::path(IDLETOWER_TEST_FIXTURES) / ".." / ".." / "client";

bool IsAssetPath(const std::string& text) {
    static const std::regex path(
        R"(^(sprites|sounds|animations|prefabs|materials|data|scenes)/[A-Za-z0-9_./-]+\.(svg|png|wav|json)$)");
    return std::regex_match(text, path);
}

// Every string anywhere in the JSON value; the labels' keys apart.
void Collect(const nlohmann::json& value, std::set<std::string>& paths,
             std::set<std::string>& keys) {
    if (value.is_string()) {
        if (IsAssetPath(value.get<std::string>())) {
            paths.insert(value.get<std::string>());
        }
    } else if (value.is_object()) {
        if (value.value("type", "") == "UILocalize" && value.contains("LanguageKey") &&
            value["LanguageKey"].is_string()) {
            keys.insert(value["LanguageKey"].get<std::string>());
        }
        for (const auto& [name, item] : value.items()) {
            Collect(item, paths, keys);
        }
    } else if (value.is_array()) {
        for (const auto& item : value) {
            Collect(item, paths, keys);
        }
    }
}

std::set<std::string> TableKeys() {
    const std::string text = ReadFile(kAssets / "zhhans.txt");
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    ByteReader reader(bytes);
    std::set<std::string> keys;
    for (const auto& [key, value] : reader.ReadDictionary()) {
        keys.insert(key);
    }
    return keys;
}

}  // namespace

TEST(AssetReferences, EverythingThatSceneDataAndCodeNameExists) {
    std::set<std::string> paths;
    std::set<std::string> keys;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kAssets)) {
        const fs::path& file = entry.path();
        const std::string relative = fs::relative(file, kAssets).string();
        if (file.extension() != ".json" ||
            !(relative.rfind("scenes/", 0) == 0 || relative.rfind("prefabs/", 0) == 0 ||
              relative.rfind("animations/", 0) == 0 || relative.rfind("data/", 0) == 0)) {
            continue;
        }
        const auto json = nlohmann::json::parse(ReadFile(file), nullptr, false);
        ASSERT_FALSE(json.is_discarded()) << relative << " is not JSON";
        Collect(json, paths, keys);
        ++files;
    }
    EXPECT_GT(files, 60);

    // The client's sources: asset paths in string literals, and the keys of its text lookups:
    // the screens' one lookup (LocalizedText, LocalizedFormat, toasts included) and the string
    // table's own calls (a key made from parts, such as "redpocket_type" + kind, is not a whole
    // key). A toast shows a looked-up text, so a toast of a literal would hide its key.
    static const std::regex literal(R"re("([^"\\\n]+)")re");
    static const std::regex lookup(
        R"re(\b(?:LocalizedText|LocalizedFormat|GetString|GetStringFormat|Lookup)\(\s*"([a-zA-Z0-9_]+)"\s*[,)])re");
    // One of two keys by a condition: LocalizedText(done ? "a_done" : "a_todo").
    static const std::regex choice(
        R"re(\b(?:LocalizedText|LocalizedFormat)\([^;"]*?\?\s*"([a-zA-Z0-9_]+)"\s*:\s*"([a-zA-Z0-9_]+)"\s*[,)])re");
    static const std::regex literalToast(
        R"re(\b(?:Toast|CashToast|ShowTips|Show)\(\s*"([^"]*)")re");
    for (const auto& entry : fs::recursive_directory_iterator(kSources)) {
        const auto extension = entry.path().extension();
        if (extension != ".cpp" && extension != ".h") {
            continue;
        }
        const std::string source = ReadFile(entry.path());
        for (std::sregex_iterator it(source.begin(), source.end(), literal), end; it != end; ++it) {
            if (IsAssetPath((*it)[1].str())) {
                paths.insert((*it)[1].str());
            }
        }
        for (std::sregex_iterator it(source.begin(), source.end(), lookup), end; it != end; ++it) {
            keys.insert((*it)[1].str());
        }
        for (std::sregex_iterator it(source.begin(), source.end(), choice), end; it != end; ++it) {
            keys.insert((*it)[1].str());
            keys.insert((*it)[2].str());
        }
        for (std::sregex_iterator it(source.begin(), source.end(), literalToast), end; it != end;
             ++it) {
            ADD_FAILURE() << entry.path().filename() << " shows the literal \"" << (*it)[1].str()
                          << "\" as a toast; look it up with LocalizedText";
        }
    }

    // Keys an earlier scan missed (toasts, keys chosen by a condition): it must keep finding them.
    for (const char* missed :
         {"checkIdCard", "choose_money", "flymoney_over", "level_limit", "not_sufficient_funds",
          "shake_over", "withdraw_success", "id_title_yes", "id_title_no", "sign_finish",
          "sign_unfinished", "id_btn_yes", "id_btn_no"}) {
        EXPECT_TRUE(keys.count(missed)) << "the scan no longer finds the key " << missed;
    }

    for (const std::string& path : paths) {
        EXPECT_TRUE(fs::is_regular_file(kAssets / path)) << path << " is named but missing";
    }
    const std::set<std::string> table = TableKeys();
    for (const std::string& key : keys) {
        EXPECT_TRUE(table.count(key)) << "string-table key \"" << key << "\" is used but missing";
    }
    std::string unused;
    for (const std::string& key : table) {
        if (!keys.count(key)) {
            unused += " " + key;
        }
    }
    std::printf("string-table keys no scan found (server texts, keys made from parts):%s\n",
                unused.c_str());
    EXPECT_GT(paths.size(), 50u);
    EXPECT_GT(keys.size(), 50u);
}
