// Secrets stay secret: after a login and some play, with the log at its most verbose, neither the
// session token, the session key nor the bootstrap key appears in the log or in any file the
// client wrote on the device. (The real name and ID-card number are checked the same way by the
// user centre's real-name test.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "client/model/model.h"
#include "client/net/network.h"
#include "support/fault_server.h"
#include "support/game_session.h"

namespace {

std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(Secrets, NoKeyOrTokenReachesTheLogOrTheDevicesFiles) {
    test::GameSessionOptions options;
    test::GameSession game(options);
    test::FaultServer wire(game.Server());  // lets everything through, and sees the headers
    game.Server().SetPublicUrl(wire.Url(""));
    game.SetWorldOption("login-url", wire.Url("/"));
    game.LogIn();
    game.Pass(30);
    Model::Instance()->Collect();
    ASSERT_TRUE(game.StepUntil([&] { return wire.Calls("collect") > 0; }));
    game.Pass(2);

    std::vector<std::string> secrets = {std::string(Network::DefaultBootstrapKey())};
    for (const std::string& token : wire.Tokens()) {
        secrets.push_back(token);
    }
    const auto keys = wire.SessionKeys(Network::DefaultBootstrapKey());
    ASSERT_FALSE(keys.empty()) << "a handshake went out";
    secrets.insert(secrets.end(), keys.begin(), keys.end());
    ASSERT_GE(secrets.size(), 3u);

    std::string log;
    for (const auto& entry : game.World().Log().Entries()) {
        log += entry.text + "\n";
    }
    EXPECT_FALSE(log.empty());
    std::vector<std::filesystem::path> files;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(game.Engine().DataFolder())) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    EXPECT_FALSE(files.empty());
    for (const std::string& secret : secrets) {
        ASSERT_GE(secret.size(), 8u);
        EXPECT_EQ(log.find(secret), std::string::npos) << "a secret is in the log";
        for (const auto& file : files) {
            EXPECT_EQ(Bytes(file).find(secret), std::string::npos)
                << "a secret is in " << file.filename();
        }
    }
}
