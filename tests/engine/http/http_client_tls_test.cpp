/*
 * Checks that an HTTPS call succeeds only if the server's certificate is trusted and names the
 * host that was called. Each case makes a new key and a self-signed certificate with OpenSSL,
 * starts a TLS server with them and, where the case asks for it, writes the certificate to the
 * bundle the client is told to trust. The final state of one GET then shows whether the client
 * accepted the server.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "engine/http/http_client.h"
#include "engine/log/log.h"
#include "support/http_test_server.h"
#include "support/scratch_folder.h"

namespace {

using engine::HttpClient;
using engine::HttpState;

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateDeleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
};

// A self-signed certificate for the given subject alternative name, made fresh for the test.
struct Identity {
    std::unique_ptr<EVP_PKEY, KeyDeleter> key;
    std::unique_ptr<X509, CertificateDeleter> certificate;
};

// Problems are recorded with ADD_FAILURE because gtest's ASSERT macros cannot be used in a
// function that returns a value. The caller may then get an incomplete identity.
Identity MakeIdentity(const char* subjectAltName) {
    Identity identity;
    identity.key.reset(EVP_EC_gen("P-256"));
    identity.certificate.reset(X509_new());
    X509* certificate = identity.certificate.get();
    if (identity.key == nullptr || certificate == nullptr) {
        ADD_FAILURE() << "could not make a key";
        return identity;
    }
    // The field counts from zero, so 2 means version 3, the one that allows extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    // Valid from an hour ago to an hour ahead, so the dates cannot decide a case.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
    X509_set_pubkey(certificate, identity.key.get());
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("idletower test"), -1, -1, 0);
    // Issuer and subject are the same, so the certificate can serve as its own root once it is in
    // the bundle.
    X509_set_issuer_name(certificate, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    // The first extension carries the name the client compares with the host, and the second lets
    // the certificate act as an authority.
    for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, subjectAltName},
                                     std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        if (extension == nullptr) {
            ADD_FAILURE() << "could not add " << value;
            continue;
        }
        // X509_add_ext stores a copy, so the extension made here still has to be freed.
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }
    // Signing comes last because the signature covers every field and extension set above.
    if (X509_sign(certificate, identity.key.get(), EVP_sha256()) == 0) {
        ADD_FAILURE() << "could not sign the certificate";
    }
    return identity;
}

void WritePem(X509* certificate, const std::filesystem::path& file) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // Only an expectation, so that the file is closed even if writing fails.
    EXPECT_EQ(PEM_write_X509(out, certificate), 1);
    std::fclose(out);
}

TEST(HttpTlsTest, CertificateAndHostNameAreVerified) {
    const test::ScratchFolder folder;
    const struct {
        const char* name;
        const char* subjectAltName;
        bool trustIt;
        bool bundleExists;
        HttpState state;
    } cases[] = {
        {"trusted, names 127.0.0.1", "IP:127.0.0.1", true, true, HttpState::Done},
        {"not trusted", "IP:127.0.0.1", false, true, HttpState::ConnectionError},
        {"trusted, names another host", "DNS:elsewhere.test", true, true,
         HttpState::ConnectionError},
        {"bundle missing", "IP:127.0.0.1", true, false, HttpState::ConnectionError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the server, so the key and certificate outlive it.
        const Identity identity = MakeIdentity(c.subjectAltName);
        test::HttpTestServer server(
            std::make_unique<httplib::SSLServer>(identity.certificate.get(), identity.key.get()));
        server.Routes().Get("/hello", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("hello", "text/plain");
        });
        server.Start();

        engine::HttpSettings settings;
        // Otherwise the bundle setting keeps its default, and a certificate made a moment ago
        // cannot be among any existing roots.
        if (c.trustIt) {
            settings.caBundle = (folder / "trusted.pem").string();
            // All cases share one folder and file name. Without this, the case with no bundle
            // would find the file of an earlier one.
            std::filesystem::remove(settings.caBundle);
            if (c.bundleExists) {
                WritePem(identity.certificate.get(), settings.caBundle);
            }
        }
        engine::Log log;
        HttpClient client(log, settings);
        const auto call = client.Get(server.Url("/hello", "https"), {}, 10.0);
        ASSERT_TRUE(test::AdvanceUntilFinished(client, *call));
        EXPECT_EQ(call->State(), c.state) << call->ErrorText();
        if (c.state == HttpState::Done) {
            EXPECT_EQ(call->Text(), "hello");
        } else {
            // A refused certificate ends the call during the handshake, before any HTTP request is
            // sent.
            EXPECT_EQ(server.RequestCount(), 0);
        }
    }
}

}  // namespace
