// The certificate bundle on Linux: libcurl as the distribution built it already finds the
// system's store, and a path of our own would only go stale when that moves.
#include "engine/platform/certificate_bundle.h"

namespace engine {

std::filesystem::path DefaultCertificateBundle() {
    return {};
}

}  // namespace engine
