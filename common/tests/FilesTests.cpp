#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "common/Files.h"

namespace fs = std::filesystem;

namespace {

class PrivateFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "private-folder-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        savedMask = ::umask(022);
    }
    void TearDown() override {
        ::umask(savedMask);
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(root, ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ec);
        fs::remove_all(root, ec);
    }
    static mode_t modeOf(const fs::path& path) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) return 01000000;
        return info.st_mode & 07777;
    }
    static void put(const fs::path& path, mode_t mode) {
        std::ofstream(path) << "text";
        ::chmod(path.c_str(), mode);
    }

    fs::path root;
    mode_t savedMask = 022;
};

}  // namespace

// A new folder is the user's alone whatever the mask; its missing parents are
// made as usual.
TEST_F(PrivateFolderTest, ANewFolderIsTheUsersAloneWhateverTheMask) {
    ASSERT_FALSE(Common::makePrivateFolder(root / "share" / "Parvelle" / "voice"));
    EXPECT_EQ(modeOf(root / "share" / "Parvelle" / "voice"), 0700u);
    EXPECT_EQ(modeOf(root / "share" / "Parvelle"), 0755u);
    for (const mode_t mask : {mode_t{0}, mode_t{077}, mode_t{0277}}) {
        ::umask(mask);
        const fs::path folder = root / ("voice-" + std::to_string(mask));
        ASSERT_FALSE(Common::makePrivateFolder(folder)) << mask;
        ::umask(022);
        EXPECT_EQ(modeOf(folder), 0700u) << mask;
    }
    // A trailing separator names the same folder.
    ASSERT_FALSE(Common::makePrivateFolder(root / "slash" / ""));
    EXPECT_EQ(modeOf(root / "slash"), 0700u);
    // Something other than a folder at the path is an error, and is left as it is.
    put(root / "file", 0644);
    EXPECT_EQ(Common::makePrivateFolder(root / "file"), std::make_error_code(std::errc::not_a_directory));
    EXPECT_EQ(modeOf(root / "file"), 0644u);
    EXPECT_TRUE(Common::makePrivateFolder(root / "file" / "below"));
}

// An existing folder loses every permission of the group and of others, and
// so do its files and folders, to any depth; the user's own permissions are
// never widened, and links, and what they lead to, are left alone.
TEST_F(PrivateFolderTest, AnExistingFolderIsTightenedNeverWidened) {
    const fs::path folder = root / "voice";
    fs::create_directories(folder / ".staging-1" / "inner");
    const fs::path outside = root / "outside.txt";
    put(outside, 0644);
    struct Entry {
        fs::path path;
        mode_t before, after;
    };
    const Entry entries[] = {
        {folder / "corpus.jsonl", 0644, 0600},
        {folder / "profile.txt", 0666, 0600},
        {folder / "script", 0755, 0600},
        {folder / "read-only", 0444, 0400},
        {folder / ".staging-1" / "corpus.meta.json", 0640, 0600},
        {folder / ".staging-1" / "inner" / "deep", 0604, 0600},
    };
    for (const Entry& e : entries) put(e.path, e.before);
    ::chmod((folder / ".staging-1").c_str(), 0775);
    ::chmod((folder / ".staging-1" / "inner").c_str(), 0555);
    ::chmod(folder.c_str(), 0755);
    fs::create_symlink(outside, folder / "link");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0666), 0);

    ASSERT_FALSE(Common::makePrivateFolder(folder));
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder / ".staging-1"), 0700u);
    EXPECT_EQ(modeOf(folder / ".staging-1" / "inner"), 0500u);
    for (const Entry& e : entries) EXPECT_EQ(modeOf(e.path), e.after) << e.path;
    EXPECT_EQ(modeOf(outside), 0644u);
    EXPECT_TRUE(fs::is_symlink(folder / "link"));
    EXPECT_EQ(modeOf(folder / "fifo"), 0666u & ~mode_t{022});

    // Tightening alone does the same, and a missing folder is no error.
    ::chmod(folder.c_str(), 0750);
    ::chmod((folder / "corpus.jsonl").c_str(), 0660);
    Common::tightenFolder(folder);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder / "corpus.jsonl"), 0600u);
    Common::tightenFolder(root / "missing");
    EXPECT_FALSE(fs::exists(root / "missing"));
}
