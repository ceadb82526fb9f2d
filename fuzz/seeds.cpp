// Writes the seed corpora of the fuzz targets into the folder given (fuzz/corpus), one folder
// per target, from real inputs: the reference server's own answers to a real session,
// re-enciphered under the answer target's key; the game's string table and scene files; real
// call scripts; ID-card numbers made with the check-character rule. Run it again after a wire
// record or an asset changes shape; the files it writes are kept in the repository.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "client/views/account/id_card_check.h"
#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"
#include "fuzz/fuzz_support.h"
#include "wire/account_records.h"
#include "wire/api_calls.h"
#include "wire/building_records.h"
#include "wire/cryption.h"
#include "wire/envelope.h"
#include "wire/login_records.h"
#include "wire/reward_records.h"

namespace {

namespace fs = std::filesystem;
namespace api = wire::api;

// Creates the target's folder on the way, so callers only name the file. Binary mode keeps NUL
// bytes and line endings as given, and truncation lets a new run replace the old seed.
void Write(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A real session's answers: the plain envelopes of the calls a first run makes.
std::vector<std::pair<std::string, std::string>> RealAnswers() {
    fuzz::ServerSession session;
    std::vector<std::pair<std::string, std::string>> answers;
    // All calls share one session, so their order counts: each runs with the token, key and player
    // that the earlier ones left behind. The id is kept beside the answer because AnswerSeeds
    // builds file names from it.
    const auto call = [&](std::string_view id, std::string_view plain) {
        answers.emplace_back(std::string(id), session.Post(id, plain));
    };
    call(api::Connect::id, R"({"deviceId":"seed-device"})");
    call(api::Login::id, "{}");  // refused: a fail envelope with its NetError
    call(api::WLogin::id, R"({"code":"seeder:1","shareId":""})");
    // Takes the wlogin answer from the back of the list, so no other call may come between the
    // two. Login then uses the player id the server gave out.
    const auto wlogin = engine::FromJson<wire::Request::Response>(answers.back().second);
    const auto player = engine::FromJson<wire::StartPage::WResponse>(wlogin.value.msg);
    call(api::Login::id, engine::ToJson(wire::StartPage::LoginReq{player.value.playerId}));
    // Calls without parameters pass an empty text, which Post sends as an empty body instead of
    // enciphering it.
    call(api::Config::id, "");
    // The manual clock does not run by itself; without this minute, collect would arrive at the
    // same instant as config.
    session.Clock().Advance(60'000);
    call(api::Collect::id, R"({"income":12.5})");
    call(api::LevelUp::id, "");
    call(api::GetGold::id, "");
    call(api::Shake::id, "");
    call(api::SignIn::id, "");
    call(api::Record::id, "");
    call(api::Rank::id, "");
    call(api::GetBonusDetails::id, "");
    call(api::Refresh::id, "");
    call(api::GetOnlineTaskReward::id, "");
    call(api::GetBonusBuildingSchedule::id, "");
    call(api::Withdraw::id, R"({"id":1})");
    return answers;
}

/// The first byte of an answer input: where the rest enters the answer path.
std::string Mode(char mode) {
    // The argument is a byte value, not a digit: Mode(0) is a string holding one NUL byte, which a
    // plain "\0" literal would lose when turned into a string.
    return std::string(1, mode);
}

void AnswerSeeds(const fs::path& folder) {
    const auto cipher = Cryption::Create(fuzz::kAnswerKey);
    for (const auto& [id, envelope] : RealAnswers()) {
        // One answer gives three inputs, each with a layer less: the enciphered envelope, the
        // plain envelope, and the msg inside it. The parse needs no check here, since Post has
        // already ended the process on an answer that is no envelope.
        const auto read = engine::FromJson<wire::Request::Response>(envelope);
        Write(folder / ("wire_" + id), Mode(0) + cipher->ConductEncryption(envelope));
        Write(folder / ("envelope_" + id), Mode(1) + envelope);
        Write(folder / ("msg_" + id), Mode(2) + read.value.msg);
    }
    // What the client receives when the server cannot read its body at all.
    Write(folder / "wire_garbage", Mode(0) + "bm90IGEgY2lwaGVy");
}

void StringTableSeeds(const fs::path& folder, const fs::path& root) {
    Write(folder / "zhhans.txt", Read(root / "assets/zhhans.txt"));
    Write(folder / "bom.txt", Read(root / "tests/fixtures/strings/bom.txt"));
    Write(folder / "invalid_utf8.txt", Read(root / "tests/fixtures/strings/invalid_utf8.txt"));
    // Packs the awkward shapes into one table: a comment, CRLF and LF endings, repeated "=",
    // spaces round a key, doubled braces, a line without "=" and one with nothing else. The
    // doubled backslashes put a backslash and an n into the file, while a single \n ends a line.
    Write(folder / "rules.txt",
          "// comment\r\n==lead = value {0} and {1,8:F2}\n key == \\nline\\n{{0}}\nnokey\n=\n");
}

void SceneSeeds(const fs::path& folder, const fs::path& root) {
    // The scene fuzzer cuts its input at the first NUL: the scene stands before it, the template
    // after it. The "start" seed has none, so its template comes out empty.
    const std::string nul(1, '\0');
    const std::string frame = Read(root / "assets/prefabs/ui/dialog_frame.json");
    Write(folder / "start", Read(root / "assets/scenes/start.json"));
    // This scene places prefabs/fuzz/template.json, the file the fuzzer writes from the bytes
    // after the NUL, so the overrides and "parts" paths apply to the dialog frame appended here.
    Write(folder / "frame_template",
          R"({"objects": [{"name": "canvas", "components": [{"type": "Canvas"}], "children": [
    {"prefab": "prefabs/fuzz/template.json", "name": "box", "position": [0, 10],
     "components": [{"type": "CanvasGroup", "Alpha": 0.5}],
     "parts": {"frame/title": {"components": [{"type": "Text", "Value": "hello"}]},
               "frame/content": {"children": [{"name": "row", "size": [100, 20]}]}}}]}]})" +
              nul + frame);
    // Here the scene places one of the game's own prefabs, and the list row behind the NUL is
    // reached only when the fuzzer loads the template by itself. The toast seed works the same
    // way.
    Write(folder / "button_template",
          R"({"objects": [{"prefab": "prefabs/ui/button_primary.json", "name": "ok"}]})" + nul +
              Read(root / "assets/prefabs/ui/list_row.json"));
    Write(folder / "toast", R"({"objects": [{"prefab": "prefabs/ui/toast.json"}]})" + nul +
                                Read(root / "assets/prefabs/ui/progress_bar.json"));
}

void ServerSeeds(const fs::path& folder) {
    Write(folder / "session",
          "s config \n+ 60000\ns collect {\"income\":3.5}\ns levelup \ns getGold \ns shake \n"
          "s signin \ns rank \ns record \n");
    // Only trans-1 has an ad report ahead of its claim, and it is claimed twice; trans-2 to
    // trans-5 are claimed with no report at all.
    Write(folder / "ads",
          "a trans-1 extra\ns redpocketrain {\"adId\":\"trans-1\"}\n"
          "s redpocketrain {\"adId\":\"trans-1\"}\ns shakeReward {\"adId\":\"trans-2\"}\n"
          "s levelupreward {\"adId\":\"trans-3\"}\ns noMoneyLvUpADReward {\"adId\":\"trans-4\"}\n"
          "s getFlyRedPocketReward {\"adId\":\"trans-5\"}\ns getFlyMoneyBoxReward \n");
    Write(folder / "cash",
          "s getLvUpRedPocket \ns getOnlineReward \ns getOnlineTaskReward \n"
          "s submitRealName {\"name\":\"张三\",\"IDCard\":\"11010519491231002X\"}\n"
          "s withdraw {\"id\":1}\ns refresh \ns getBonusDetails \ns getBonusBuildingSchedule \n");
    // Connect moves the script to a second session, where a login is tried before wlogin. The
    // clock step of 129600000 ms is 36 hours, exactly the most the request fuzzer lets one line
    // advance.
    Write(folder / "sessions",
          "s connect {\"deviceId\":\"other\"}\ns login {\"playerId\":\"1\"}\n"
          "s wlogin {\"code\":\"other:1\",\"shareId\":\"1\"}\n+ 129600000\ns config \n"
          "x nosuchtoken rank \nr collect bm90IGEgY2lwaGVy\n");
    // Repeats req-1 first with the same call and then with a different one, and req-2 with the
    // same call, before a last collect without a request id.
    Write(folder / "repeats",
          "+ 3600000\no req-1 collect {\"income\":5}\no req-1 collect {\"income\":5}\n"
          "o req-1 levelup \no req-2 levelup \no req-2 levelup \ns collect {\"income\":1}\n");
}

void IdCardSeeds(const fs::path& folder) {
    // The weighted sum of these 17 digits is 167, and 167 mod 11 is 2, which the rule maps to X.
    // The 15-digit seed is the same number without the century "19" and without the check
    // character.
    const std::string first17 = "11010519491231002";
    Write(folder / "card18", first17 + IdCardCheck::CheckCharacter(first17));
    Write(folder / "card18_lower_x", "11010519491231002x");
    Write(folder / "card15", "110105491231002");
    Write(folder / "name", "张三");
    Write(folder / "name_dot", "阿卜杜·热合曼");
    // A leap day that exists only through the 400-year rule, as 2000 is also divisible by 100.
    Write(folder / "date8", "20000229");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
        return 2;
    }
    const fs::path corpus = argv[1];
    // The parent of the assets folder serves as root for both "assets/" and "tests/" paths. This
    // needs IDLETOWER_ASSETS_DIR without a trailing slash, as parent_path would otherwise return
    // the assets folder itself.
    const fs::path root = fs::path(IDLETOWER_ASSETS_DIR).parent_path();
    AnswerSeeds(corpus / "answer");
    StringTableSeeds(corpus / "string_table", root);
    SceneSeeds(corpus / "scene_file", root);
    ServerSeeds(corpus / "server_request");
    IdCardSeeds(corpus / "id_card");
    return 0;
}
