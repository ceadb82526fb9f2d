/*
 * Turns the command line into run settings, or into a request for help or a reason for refusing
 * it. ParseFlags goes through the arguments once, taking each flag with its value, and stops at
 * the first one it cannot use. The screen names it checks against and those that Usage prints both
 * come from ScreenNames.
 */
#include "tools/showcase/showcase_options.h"

#include <algorithm>

namespace showcase {

namespace {

// Keeps empty items: "a," gives "a" and "", and an empty text gives one empty item. After the last
// item `comma` is the text's size, so `from` passes the end and the loop stops.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> items;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t comma = std::min(text.find(',', from), text.size());
        items.push_back(text.substr(from, comma - from));
        from = comma + 1;
    }
    return items;
}

}  // namespace

ParsedFlags ParseFlags(const std::vector<std::string>& arguments) {
    ParsedFlags parsed;
    RunSettings settings;
    const std::vector<std::string> screens = ScreenNames();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& flag = arguments[i];
        if (flag == "--help" || flag == "-h") {
            parsed.help = true;
            return parsed;
        }
        if (flag != "--out" && flag != "--only" && flag != "--sets" && flag != "--assets") {
            parsed.error = "unknown flag " + flag;
            return parsed;
        }
        // The test for the end comes first, which keeps the index in range. A following argument
        // that is not empty is taken as the value, even if it starts with dashes.
        if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
            parsed.error = flag + " needs a value";
            return parsed;
        }
        const std::string& value = arguments[++i];
        if (flag == "--out") {
            settings.out = value;
        } else if (flag == "--assets") {
            settings.assetsDir = value;
        } else if (flag == "--sets") {
            // An empty result means the value did not read, with the reason already in
            // `parsed.error`. A second --sets replaces the first, whereas --only adds to the list.
            settings.sets = ParseSets(value, parsed.error);
            if (settings.sets.empty()) {
                return parsed;
            }
        } else {
            for (const std::string& screen : Split(value)) {
                if (std::find(screens.begin(), screens.end(), screen) == screens.end()) {
                    parsed.error = "no screen \"" + screen + "\" (see --help)";
                    return parsed;
                }
                settings.only.push_back(screen);
            }
        }
    }
    if (settings.out.empty()) {
        parsed.error = "--out DIR is needed";
        return parsed;
    }
    // Set only here, so a caller finds settings only when every flag has been read.
    parsed.settings = std::move(settings);
    return parsed;
}

std::string Usage() {
    std::string text =
        "usage: idletower-showcase --out DIR [--only SCREEN[,SCREEN...]] [--sets SETS]\n"
        "                          [--assets DIR]\n"
        "Plays every screen with real-world data on a seeded reference server and writes\n"
        "<screen>-<set>-<top|middle|end>.png for lists and <screen>-name-<kind>.png for names.\n"
        "  --sets   counts of list entries and kinds of names, comma-separated\n"
        "           (default 0,1,5,50,latin32,chinese32,emoji,rare)\n"
        "  --only   screens:";
    for (const std::string& screen : ScreenNames()) {
        text += " " + screen;
    }
    return text + "\n";
}

}  // namespace showcase
