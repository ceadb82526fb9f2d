#include "engine/platform/certificate_bundle.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/regular_file.h"

// A named bundle that is not there would make every TLS call fail, the game's login first.
TEST(CertificateBundle, TheDefaultIsTheLibrarysStoreOrAReadablePemFile) {
    const auto bundle = engine::DefaultCertificateBundle();
    if (bundle.empty()) {
        return;  // the TLS library's own store
    }
    const auto contents = engine::ReadRegularFile(bundle, 16 * 1024 * 1024);
    ASSERT_EQ(contents.outcome, engine::FileOutcome::Read) << bundle << ": " << contents.reason;
    EXPECT_NE(contents.bytes.find("-----BEGIN CERTIFICATE-----"), std::string::npos) << bundle;
}
