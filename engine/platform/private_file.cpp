/*
 * Fills a temporary file beside the target and renames it over the target; the same folder keeps
 * both on one file system, as rename requires. The overload taking bytes hands WriteAll to the one
 * taking a callback, which does the work. The first error is the one returned.
 */
#include "engine/platform/private_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/data_folder.h"

namespace engine {

namespace {

std::error_code LastError() {
    return {errno, std::system_category()};
}

/// Makes the renamed entry itself durable; without it a power loss may bring the old file back.
std::error_code SyncFolder(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return LastError();
    }
    std::error_code error;
    if (::fsync(descriptor) != 0) {
        // Taken before close, which may change errno.
        error = LastError();
    }
    ::close(descriptor);
    return error;
}

}  // namespace

std::error_code WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return LastError();
        }
        // A write may take only part: 6 of 10 bytes leaves 4 for the next turn.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

std::error_code ReplaceFile(const std::filesystem::path& file, const FillFile& fill, bool durable) {
    // A bare file name has an empty parent, which CreatePrivateFolder refuses.
    const auto folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    if (auto error = CreatePrivateFolder(folder)) {
        return error;
    }
    // mkostemp overwrites the X's in place, so this string then holds the real name for rename and
    // unlink.
    std::string temporary = (folder / (file.filename().string() + ".XXXXXX")).string();
    // mkstemp makes the file 0600 whatever the umask, under a name nobody else holds.
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) {
        return LastError();
    }
    std::error_code error = fill(descriptor);
    // Synced before the rename, or a power loss could leave the name on a file whose bytes never
    // reached the disk.
    if (!error && durable && ::fsync(descriptor) != 0) {
        error = LastError();
    }
    if (::close(descriptor) != 0 && !error) {
        error = LastError();
    }
    if (!error && std::rename(temporary.c_str(), file.c_str()) != 0) {
        error = LastError();
    }
    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    // An error from here comes after the rename: the new file already stands at the path.
    return durable ? SyncFolder(folder) : std::error_code();
}

std::error_code ReplaceFile(const std::filesystem::path& file, std::string_view bytes,
                            bool durable) {
    return ReplaceFile(
        file, [bytes](int descriptor) { return WriteAll(descriptor, bytes); }, durable);
}

}  // namespace engine
