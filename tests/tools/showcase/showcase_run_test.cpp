// The showcase tool end to end on a small set: it writes real pictures of the screens asked for,
// at each place of a list, and a run that cannot play counts as failed with its screen and set.
#include "tools/showcase/showcase_run.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "support/scratch_folder.h"
#include "tools/showcase/showcase_options.h"

namespace {

/// Distinct colours among every eighth pixel of a PNG; 0 when it does not read.
std::size_t Colours(const std::filesystem::path& file) {
    // SDL allocates surfaces itself, so they have to go back through SDL_FreeSurface; the default
    // delete of unique_ptr would be wrong for them.
    struct Free {
        void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
    };
    std::unique_ptr<SDL_Surface, Free> loaded(IMG_Load(file.c_str()));
    if (!loaded) {
        return 0;
    }
    // A PNG may load with a palette or with three bytes a pixel. After the conversion a pixel is
    // exactly one 32-bit value, which the loop below depends on.
    std::unique_ptr<SDL_Surface, Free> pixels(
        SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    std::set<std::uint32_t> colours;
    for (int y = 0; y < pixels->h; y += 8) {
        // The pitch is the length of a row in bytes and may include padding, so it is used in
        // place of the width, and divided by 4 to step in 32-bit pixels. With a pitch of 2880, row
        // 8 starts at element 8 * 2880 / 4 = 5760.
        const auto* row = static_cast<const std::uint32_t*>(pixels->pixels) +
                          static_cast<std::ptrdiff_t>(y) * pixels->pitch / 4;
        for (int x = 0; x < pixels->w; x += 8) {
            colours.insert(row[x]);
        }
    }
    // Sampling can only miss colours, so this is a lower bound on what the picture holds, and a
    // test that asks for more than some number stays valid.
    return colours.size();
}

TEST(ShowcaseRun, WritesAPictureOfEachPlaceOfTheListsAskedFor) {
    test::ScratchFolder out;
    showcase::RunSettings settings;
    settings.out = out.Path();
    settings.sets = {{5, std::nullopt}};
    settings.only = {"ui_redpocketdetail", "ui_rankView"};
    const showcase::RunReport report = showcase::RunShowcase(settings);
    EXPECT_TRUE(report.failures.empty()) << showcase::FormatReport(report);

    // Two screens, one set and three places make 2 * 1 * 3 = 6. The check is fatal because shots
    // are indexed further down.
    ASSERT_EQ(report.shots.size(), 6u) << showcase::FormatReport(report);
    for (const char* name : {"ui_redpocketdetail-5-top.png", "ui_redpocketdetail-5-middle.png",
                             "ui_redpocketdetail-5-end.png", "ui_rankView-5-top.png",
                             "ui_rankView-5-middle.png", "ui_rankView-5-end.png"}) {
        SCOPED_TRACE(name);
        // A blank or single-coloured frame would be a few colours at most.
        EXPECT_GT(Colours(out / name), 64u);
    }
    // The run records both what it found on the screen and what it expected there, so this also
    // covers the places where no rows are due.
    for (const showcase::ShotRecord& shot : report.shots) {
        EXPECT_EQ(shot.rows, shot.expectedRows) << shot.file;
    }
    // The receivers are on one page; the ranking's five players on the first of its pages.
    EXPECT_EQ(report.shots[0].rows, 5);
    // The shots come in the order of the screens asked for, each from top to end, so 3 is the top
    // of the ranking and 4 its middle.
    EXPECT_EQ(report.shots[3].rows, 5);
    // Five players do not reach the middle page, so an empty page is the right picture here and
    // must not count as a failure.
    EXPECT_EQ(report.shots[4].rows, 0);
    const std::string table = showcase::FormatReport(report);
    EXPECT_NE(table.find("ui_rankView-5-end.png"), std::string::npos) << table;
    EXPECT_NE(table.find("no failures"), std::string::npos) << table;
}

// Binary mode keeps the bytes of the picture as they are on disk. A file that cannot be opened
// gives an empty string.
std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ShowcaseRun, ALongListIsShotAtItsTopMiddleAndEnd) {
    test::ScratchFolder out;
    showcase::RunSettings settings;
    settings.out = out.Path();
    settings.sets = {{50, std::nullopt}};
    settings.only = {"ui_moneyrecord"};
    const showcase::RunReport report = showcase::RunShowcase(settings);
    EXPECT_TRUE(report.failures.empty()) << showcase::FormatReport(report);
    ASSERT_EQ(report.shots.size(), 3u) << showcase::FormatReport(report);
    // Scroll positions as a fraction of the way down: top, middle, end.
    const float expected[] = {0, 0.5f, 1};
    for (std::size_t i = 0; i < 3; ++i) {
        // The position is optional, so it must be there before the next line dereferences it.
        ASSERT_TRUE(report.shots[i].scroll) << "the records sit in a scroll view";
        EXPECT_NEAR(*report.shots[i].scroll, expected[i], 0.01f) << report.shots[i].place;
        // Unlike the paged ranking, the record list holds all 50 rows wherever it is scrolled to.
        EXPECT_EQ(report.shots[i].rows, 50);
    }
    // The position is a number the run reports; comparing the files shows that the drawn picture
    // moved with it.
    const std::string top = Bytes(out / "ui_moneyrecord-50-top.png");
    EXPECT_NE(top, Bytes(out / "ui_moneyrecord-50-middle.png"));
    EXPECT_NE(top, Bytes(out / "ui_moneyrecord-50-end.png"));
}

// The game's assets as links, but for a main scene whose ranking button is hidden: the object
// that the main page's RankBtn field names.
std::filesystem::path AssetsWithoutTheRankButton(const std::filesystem::path& folder) {
    // Link targets are stored as written and resolve from the folder the link is in, so the assets
    // path has to be absolute.
    const std::filesystem::path assets = IDLETOWER_ASSETS_DIR;
    // The scenes folder is made for real and only its files are linked. Were the folder itself a
    // link, the scene written at the end would land in the game's own assets.
    std::filesystem::create_directories(folder / "scenes");
    for (const auto& entry : std::filesystem::directory_iterator(assets)) {
        if (entry.path().filename() != "scenes") {
            std::filesystem::create_symlink(entry.path(), folder / entry.path().filename());
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(assets / "scenes")) {
        // Left out for the same reason: writing through a link would overwrite the real main
        // scene.
        if (entry.path().filename() != "main.json") {
            std::filesystem::create_symlink(entry.path(),
                                            folder / "scenes" / entry.path().filename());
        }
    }
    std::ifstream in(assets / "scenes/main.json");
    nlohmann::json scene = nlohmann::json::parse(in);
    std::string path;
    // Only root objects are searched for the MainPage component, not their children. If more than
    // one had it, the last would count.
    for (const auto& root : scene["objects"]) {
        for (const auto& component : root.value("components", nlohmann::json::array())) {
            if (component.value("type", "") == "MainPage") {
                path = component.value("RankBtn", "");
            }
        }
    }
    EXPECT_FALSE(path.empty()) << "the main page names its ranking button";
    nlohmann::json* object = nullptr;
    // Walks the path one name at a time. For "A/B" (size 3) the first pass takes "A" and sets from
    // to 2; the second finds no slash, so min gives 3, takes "B" and sets from to 4, which ends
    // the loop. The loop runs at least once and each pass either finds an object or returns, so
    // object is not null after it.
    for (std::size_t from = 0; from <= path.size();) {
        const std::size_t slash = std::min(path.find('/', from), path.size());
        const std::string name = path.substr(from, slash - from);
        // The list must be bound before object is cleared, since it is taken from the object of
        // the previous pass. The first name is looked up among the root objects, later ones among
        // children; an object without children gives an empty list and so the failure below.
        nlohmann::json& list = object ? (*object)["children"] : scene["objects"];
        object = nullptr;
        for (auto& child : list) {
            if (child.value("name", "") == name) {
                object = &child;
            }
        }
        if (!object) {
            ADD_FAILURE() << "no " << path << " in the main scene";
            return folder;
        }
        from = slash + 1;
    }
    (*object)["active"] = false;
    // The temporary stream closes at the end of this statement, so the scene is complete on disk
    // before a run reads it.
    std::ofstream(folder / "scenes/main.json") << scene.dump();
    return folder;
}

TEST(ShowcaseRun, AScreenThatDoesNotOpenFailsWithItsSetAndTheNextIsTried) {
    test::ScratchFolder out;
    // A second folder, apart from the output, so the changed assets and the pictures do not mix.
    test::ScratchFolder assets("assets");
    showcase::RunSettings settings;
    settings.out = out.Path();
    settings.sets = {{1, std::nullopt}};
    // The order matters: the screen that cannot open goes first, so a picture of the other one
    // proves that the run carried on.
    settings.only = {"ui_rankView", "ui_building_info"};
    settings.assetsDir = AssetsWithoutTheRankButton(assets.Path());
    const showcase::RunReport report = showcase::RunShowcase(settings);
    ASSERT_EQ(report.failures.size(), 1u) << showcase::FormatReport(report);
    EXPECT_EQ(report.failures[0].screen, "ui_rankView");
    EXPECT_EQ(report.failures[0].set, "1");
    // The reason has to name what was missing, so that the failure can be told from any other
    // fault of the same screen.
    EXPECT_NE(report.failures[0].reason.find("ranking button"), std::string::npos)
        << report.failures[0].reason;
    // The three places of the one screen that opens. As the first shot is already that screen's,
    // the ranking left no picture ahead of it.
    ASSERT_EQ(report.shots.size(), 3u) << showcase::FormatReport(report);
    EXPECT_EQ(report.shots[0].screen, "ui_building_info") << "tried after the ranking";
    const std::string table = showcase::FormatReport(report);
    EXPECT_NE(table.find("FAILED ui_rankView (set 1)"), std::string::npos) << table;
}

TEST(ShowcaseRun, AGameThatCannotStartIsAFailureOfItsSet) {
    test::ScratchFolder out;
    showcase::RunSettings settings;
    settings.out = out.Path();
    settings.sets = {{1, std::nullopt}, {1, showcase::NameKind::Rare}};
    // A path inside the fresh output folder that nothing has created, so there are no assets to
    // load.
    settings.assetsDir = out / "no-assets";
    const showcase::RunReport report = showcase::RunShowcase(settings);
    EXPECT_TRUE(report.shots.empty());
    // One failure for each set, not one for each screen, and the second set is still tried after
    // the first could not start.
    ASSERT_EQ(report.failures.size(), 2u);
    EXPECT_EQ(report.failures[0].set, "1");
    EXPECT_EQ(report.failures[1].set, "name-rare");
    const std::string table = showcase::FormatReport(report);
    // With no screen to blame, "start" stands where the screen's name would be.
    EXPECT_NE(table.find("FAILED start (set name-rare)"), std::string::npos) << table;
}

TEST(ShowcaseOptions, FlagsReadOrSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> arguments;
        bool reads;
    } cases[] = {
        {{"--out", "pictures"}, true},
        {{"--out", "p", "--only", "ui_rankView,ui_rule", "--sets", "5,emoji"}, true},
        {{"--out", "p", "--only", "ui_rankView", "--only", "ui_withdraw"}, true},
        {{}, false},
        {{"--out"}, false},
        {{"--out", "p", "--only", "ui_nothing"}, false},
        {{"--out", "p", "--sets", "lots"}, false},
        {{"--out", "p", "--speed", "2"}, false},
    };
    for (const Case& c : cases) {
        const showcase::ParsedFlags flags = showcase::ParseFlags(c.arguments);
        // Settings and an error exclude each other: flags that read give settings and no error,
        // flags that do not give an error and no settings.
        EXPECT_EQ(flags.settings.has_value(), c.reads) << flags.error;
        EXPECT_EQ(flags.error.empty(), c.reads) << flags.error;
    }
    const auto flags = showcase::ParseFlags(
        {"--out", "p", "--only", "ui_rankView", "--only", "ui_withdraw", "--sets", "0,rare"});
    ASSERT_TRUE(flags.settings);
    // A repeated --only adds to the screens already named instead of replacing them, and their
    // order is kept.
    EXPECT_EQ(flags.settings->only, (std::vector<std::string>{"ui_rankView", "ui_withdraw"}));
    ASSERT_EQ(flags.settings->sets.size(), 2u);
    EXPECT_TRUE(showcase::ParseFlags({"--help"}).help);
    // Leaving out --sets is not an error; the default sets are played.
    EXPECT_EQ(showcase::ParseFlags({"--out", "p"}).settings->sets, showcase::DefaultSets());
}

}  // namespace
