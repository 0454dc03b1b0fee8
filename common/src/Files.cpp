#include "common/Files.h"

#include <cerrno>
#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Common {

mode_t processUmask() {
    if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned mask = 0;
            if (std::sscanf(line, "Umask: %o", &mask) == 1) {
                std::fclose(f);
                return static_cast<mode_t>(mask);
            }
        }
        std::fclose(f);
    }
    return 022;
}

namespace {

// Folders inside a private folder are walked this deep at most.
constexpr int maxDepth = 8;

// Tightens the open folder `dir` and what it holds. The folder is closed
// before the call returns.
void tightenOpenFolder(int dir, int depth) {
    struct stat info {};
    if (::fstat(dir, &info) != 0 || !S_ISDIR(info.st_mode)) {
        ::close(dir);
        return;
    }
    // The folder first: from then on nobody else can change what it holds.
    if ((info.st_mode & ~S_IRWXU & 07777) != 0) ::fchmod(dir, info.st_mode & privateFolderMode);
    DIR* listing = ::fdopendir(dir);
    if (!listing) {
        ::close(dir);
        return;
    }
    dir = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        struct stat child {};
        if (::fstatat(dir, name, &child, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(child.st_mode)) {
            if ((child.st_mode & ~(S_IRUSR | S_IWUSR) & 07777) != 0)
                ::fchmodat(dir, name, child.st_mode & privateFileMode, 0);
        } else if (S_ISDIR(child.st_mode)) {
            const int inner = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner >= 0 && depth < maxDepth) {
                tightenOpenFolder(inner, depth + 1);
            } else {
                if (inner >= 0) ::close(inner);
                ::fchmodat(dir, name, child.st_mode & privateFolderMode, 0);
            }
        }
    }
    ::closedir(listing);  // closes `dir` too
}

}  // namespace

void tightenFolder(const std::filesystem::path& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        // A folder the user may not list is still taken from the others.
        struct stat info {};
        if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            ::chmod(folder.c_str(), info.st_mode & privateFolderMode);
        return;
    }
    tightenOpenFolder(dir, 0);
}

std::error_code makePrivateFolder(const std::filesystem::path& given) {
    const std::filesystem::path folder = given.has_filename() ? given : given.parent_path();
    std::error_code error;
    if (folder.has_parent_path()) {
        std::filesystem::create_directories(folder.parent_path(), error);
        if (error) return error;
    }
    if (::mkdir(folder.c_str(), privateFolderMode) == 0) {
        // The mask may have taken some of the user's own permissions.
        if (::chmod(folder.c_str(), privateFolderMode) != 0) return {errno, std::generic_category()};
        return {};
    }
    if (errno != EEXIST) return {errno, std::generic_category()};
    if (!std::filesystem::is_directory(folder, error))
        return error ? error : std::make_error_code(std::errc::not_a_directory);
    tightenFolder(folder);
    return {};
}

}  // namespace Common
