// The certificates TLS connections trust when the caller names none: the system's own store.
// Where it is comes from the system's backend (certificate_bundle_linux.cpp).
#pragma once

#include <filesystem>

namespace engine {

/// The PEM file of the certificates to trust by default. Empty means the TLS library's own
/// default, which on Linux is the system's store as the distribution built the library to find
/// it (on Debian, /etc/ssl/certs).
std::filesystem::path DefaultCertificateBundle();

}  // namespace engine
