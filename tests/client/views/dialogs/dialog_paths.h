// Where the dialogs' controls are, for the tests that tap them.
#pragma once

#include <string>

namespace dialogs_test {

inline constexpr const char* kGold = "ui_getgold/frame/content/";
inline constexpr const char* kLevelUp = "ui_levelup_reward/frame/content/";
inline constexpr const char* kNoMoney = "ui_no_money/frame/content/";
inline constexpr const char* kShake = "ui_shakeredpocket/frame/content/";
inline constexpr const char* kPage1 = "ui_showredpocket/page1";
inline constexpr const char* kPage2 = "ui_showredpocket/page2";
inline constexpr const char* kPocket = "ui_showredpocket/page1/body/pocket/closed/";

/// The path of `path` inside the dialog at `root`.
inline std::string At(const char* root, const char* path) {
    return std::string(root) + path;
}

}  // namespace dialogs_test
