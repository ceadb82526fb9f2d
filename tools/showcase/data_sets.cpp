/*
 * Turns the text of a sets flag into data sets and supplies the nicknames that go with each set. A
 * set without a name kind draws on the mixed table, and a set with one draws on the table of that
 * kind. In either table the first entry is the player and the rest are shared out among the
 * others, so a table needs at least two entries. The labels written into file names can be read
 * back by the parser.
 */
#include "tools/showcase/data_sets.h"

#include <charconv>
#include <span>

namespace showcase {

namespace {

// The error text in ParseSets spells this limit out, so the two have to change together.
constexpr int kMaxRows = 10'000;

// The player's own name first, then the others; every Latin and Chinese one is 32 characters.
constexpr std::string_view kLatin32[] = {
    "MaximilianAlexanderRichardsonIII", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
    "Christopher_Montgomery_Wellesley", "xX_DragonSlayer_Legendary_2024Xx",
    "Jean-Baptiste de La Rochefoucaul", "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm",
};
constexpr std::string_view kChinese32[] = {
    "欧阳娜娜的头号粉丝今天也要努力搬砖赚钱买房子娶媳妇生娃养老吧哈哈",
    "我是一个非常非常非常长的名字你能把我完整地显示出来吗真的谢谢你呀",
    "春眠不觉晓处处闻啼鸟夜来风雨声花落知多少床前明月光疑是地上霜啊呀",
    "龍龘齉爨鬱籲灩麤鸞驪鬱齾龖纞靐麷鱻爩饢鸜厵讟癵虌爧驫齉龘龖麤靐龘",
    "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二",
    "张三李四王五赵六钱七孙八周九吴十郑一冯二陈三褚四卫五蒋六沈七韩八",
};
// Emoji of four bytes, joined families, flags and variation selectors.
constexpr std::string_view kEmoji[] = {
    "🐉小明🐲",
    "🐼熊猫🐼",
    "😀😃😄😁😆😅🤣😂",
    "👨‍👩‍👧‍👦一家人",
    "🇨🇳中国红",
    "❤️小红💕",
};
// Characters beyond the Basic Multilingual Plane (CJK extensions B to G), and rare ones within.
constexpr std::string_view kRare[] = {
    "𠮷野家", "𡈽𡌛𡑮", "𪚥龘靐", "𠀋𠀍𠀎", "𰻞𰻞面", "䶮刘𫚉",
};
// A real ranking: short and long, Latin and Chinese, emoji and rare characters side by side.
constexpr std::string_view kMixed[] = {
    "小明同学",
    "王小明",
    "MaximilianAlexanderRichardsonIII",
    "🐉小明🐲",
    "𠮷野家",
    "欧阳娜娜的头号粉丝今天也要努力搬砖赚钱买房子娶媳妇生娃养老吧哈哈",
    "Jo",
    "李",
    "🌸樱花🌸",
    "xX_DragonSlayer_Legendary_2024Xx",
    "张伟",
    "𪚥龘靐",
    "快乐的小青蛙",
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
    "👨‍👩‍👧‍👦一家人",
};

// The span points into the constant tables above, so it stays valid after the call.
std::span<const std::string_view> NamesOf(const DataSet& set) {
    if (!set.names) {
        return kMixed;
    }
    switch (*set.names) {
        case NameKind::Latin32:
            return kLatin32;
        case NameKind::Chinese32:
            return kChinese32;
        case NameKind::Emoji:
            return kEmoji;
        case NameKind::Rare:
            return kRare;
    }
    return kMixed;
}

}  // namespace

std::string_view NameKindLabel(NameKind kind) {
    switch (kind) {
        case NameKind::Latin32:
            return "latin32";
        case NameKind::Chinese32:
            return "chinese32";
        case NameKind::Emoji:
            return "emoji";
        case NameKind::Rare:
            return "rare";
    }
    return "?";
}

std::optional<NameKind> ParseNameKind(std::string_view label) {
    // Reverses NameKindLabel by trying each listed kind, so a new kind needs an entry in
    // kNameKinds as well as a label. The match is exact, including case.
    for (const NameKind kind : kNameKinds) {
        if (NameKindLabel(kind) == label) {
            return kind;
        }
    }
    return std::nullopt;
}

std::string DataSet::Label() const {
    // A name set's row count does not show in its label: five rows give "5", five rows of emoji
    // names give "name-emoji".
    return names ? "name-" + std::string(NameKindLabel(*names)) : std::to_string(rows);
}

std::vector<DataSet> DefaultSets() {
    std::vector<DataSet> sets;
    for (const int rows : {0, 1, 5, 50}) {
        sets.push_back({rows, std::nullopt});
    }
    for (const NameKind kind : kNameKinds) {
        sets.push_back({kNameSetRows, kind});
    }
    return sets;
}

std::vector<DataSet> ParseSets(std::string_view text, std::string& error) {
    std::vector<DataSet> sets;
    for (std::size_t from = 0;;) {
        const std::size_t comma = text.find(',', from);
        // After the last comma the length is huge and substr cuts it at the end of the text. For
        // "5,emoji" the items are "5" and then "emoji". A trailing comma leaves an empty last
        // item, which is refused.
        const std::string_view item = text.substr(from, comma - from);
        int rows = 0;
        const auto [end, fault] = std::from_chars(item.data(), item.data() + item.size(), rows);
        // The number must use up the whole item, so "5x" and "5 " fail here, as do -1 and 10001.
        // They then fail as names too and end in the error.
        if (!item.empty() && fault == std::errc() && end == item.data() + item.size() &&
            rows >= 0 && rows <= kMaxRows) {
            sets.push_back({rows, std::nullopt});
        } else if (const auto kind =
                       ParseNameKind(item.substr(0, 5) == "name-" ? item.substr(5) : item)) {
            sets.push_back({kNameSetRows, kind});
        } else {
            error = "not a set: \"" + std::string(item) +
                    "\" (a count of rows up to 10000, or latin32, chinese32, emoji, rare)";
            // One bad item discards the sets already read, so a caller gets the whole list or
            // nothing.
            return {};
        }
        if (comma == std::string_view::npos) {
            return sets;
        }
        from = comma + 1;
    }
}

std::string OwnName(const DataSet& set) {
    return std::string(NamesOf(set).front());
}

std::string OtherName(const DataSet& set, int index) {
    // The own name stays the player's: the others take the rest of the table in turn.
    const auto names = NamesOf(set);
    const std::size_t others = names.size() - 1;
    // Names repeat once the table runs out: with six entries, index 0 takes entry 1, index 4 takes
    // entry 5, and index 5 takes entry 1 again.
    return std::string(names[1 + static_cast<std::size_t>(index) % others]);
}

}  // namespace showcase
