/*
 * Writes and reads files through AtomicFile in a real folder, made afresh under the temporary
 * directory for each test. The rule behind most checks is that a write either puts the whole new
 * content in place or returns false with the previous bytes still readable and no temporary file
 * left. Failures come from two sources: a hook that refuses one chosen step, and real obstacles
 * such as a folder in the way or missing write permission. The hook is set through a static call,
 * so it stays in force until it is cleared.
 */
#include "platform/atomic_file.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/support/unprivileged.hpp"

using namespace zivolo;
namespace fs = std::filesystem;

namespace {

// Byte i is i * 31 + salt cut to eight bits: salt 4 starts 4, 35, 66. Two different salts differ
// at every position, so old and new content cannot be taken for each other even in part.
Bytes pattern(size_t n, uint8_t salt) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 31 + salt);
    return b;
}

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = fs::temp_directory_path() / "zivolo-atomic-XXXXXX";
        // mkdtemp fills in the X's in place, so it needs a writable buffer, and dir can be copied
        // from tmpl only afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        path = dir + "/run-v1.save";
    }
    void TearDown() override {
        // An assertion may end a test before it clears its own hook, which would then fail writes
        // in the next test.
        AtomicFile::set_fault_hook(nullptr);
        std::error_code ec;
        // A test may have taken write permission from the folder, and without it the files inside
        // cannot be removed. The error code keeps a failed cleanup from throwing.
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    std::string dir;
    std::string path;
};

}  // namespace

TEST_F(AtomicFileTest, WritesAndReadsBack) {
    const Bytes first = pattern(300'000, 1);  // several write chunks
    ASSERT_TRUE(AtomicFile::write(path, first));
    EXPECT_EQ(AtomicFile::read(path), first);
    const Bytes second = pattern(10, 2);
    ASSERT_TRUE(AtomicFile::write(path, second));
    EXPECT_EQ(AtomicFile::read(path), second);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    // Empty content is a valid file: it reads back as zero bytes, not as the refusal a missing
    // file gives.
    ASSERT_TRUE(AtomicFile::write(path, Bytes{}));
    EXPECT_EQ(AtomicFile::read(path), Bytes{});
}

TEST_F(AtomicFileTest, ReadRefusesWhatIsNotASmallRegularFile) {
    ASSERT_TRUE(AtomicFile::write(path, pattern(100, 3)));
    EXPECT_FALSE(AtomicFile::read(dir + "/missing.save"));
    EXPECT_FALSE(AtomicFile::read(dir));
    EXPECT_FALSE(AtomicFile::read(""));
    // The limit is inclusive: the 100 byte file is refused at 99 and accepted at 100.
    EXPECT_FALSE(AtomicFile::read(path, 99));
    EXPECT_TRUE(AtomicFile::read(path, 100));
}

TEST_F(AtomicFileTest, FailedStepLeavesOldFileByteIdentical) {
    const Bytes old = pattern(1000, 4);
    const Bytes fresh = pattern(200'000, 5);
    struct Case {
        const char* name;
        AtomicFile::Step step;
        size_t after_bytes;  // fail the step once this much is written
    };
    const Case cases[] = {
        {"open", AtomicFile::Step::Open, 0},
        {"write midway", AtomicFile::Step::Write, 100'000},
        {"write at the first chunk", AtomicFile::Step::Write, 0},
        {"sync", AtomicFile::Step::Sync, 0},
        {"close", AtomicFile::Step::Close, 0},
        {"rename", AtomicFile::Step::Rename, 0},
    };
    for (const auto& c : cases) {
        // Each case starts from the old content again, written while no hook is set.
        ASSERT_TRUE(AtomicFile::write(path, old)) << c.name;
        bool fired = false;
        AtomicFile::set_fault_hook([&](AtomicFile::Step step, size_t written) {
            // Returning true fails the step. In the midway case, write steps reported below
            // 100'000 bytes pass and the first one at or above it fails, so part of the new
            // content has already been written by then.
            if (step != c.step || written < c.after_bytes) return false;
            fired = true;
            return true;
        });
        EXPECT_FALSE(AtomicFile::write(path, fresh)) << c.name;
        AtomicFile::set_fault_hook(nullptr);
        // Shows that the write failed because of the hook and not for some other reason.
        EXPECT_TRUE(fired) << c.name;
        EXPECT_EQ(AtomicFile::read(path), old) << c.name;
        EXPECT_FALSE(fs::exists(path + ".tmp")) << c.name;
    }
}

TEST_F(AtomicFileTest, FolderSyncFailureAfterRenameStillSaves) {
    ASSERT_TRUE(AtomicFile::write(path, pattern(10, 6)));
    // By this step the rename has already put the new content under its final name, so reporting
    // failure would be wrong: the write returns true and the new 20 bytes are read back.
    AtomicFile::set_fault_hook(
        [](AtomicFile::Step step, size_t) { return step == AtomicFile::Step::SyncFolder; });
    EXPECT_TRUE(AtomicFile::write(path, pattern(20, 7)));
    AtomicFile::set_fault_hook(nullptr);
    EXPECT_EQ(AtomicFile::read(path), pattern(20, 7));
}

TEST_F(AtomicFileTest, RefusedByTheFileSystem) {
    const Bytes old = pattern(500, 8);
    ASSERT_TRUE(AtomicFile::write(path, old));

    // The temporary name is taken by a folder: the file cannot be created.
    fs::create_directory(path + ".tmp");
    EXPECT_FALSE(AtomicFile::write(path, pattern(50, 9)));
    EXPECT_EQ(AtomicFile::read(path), old);
    fs::remove(path + ".tmp");

    // The save's folder is a regular file.
    EXPECT_FALSE(AtomicFile::write(path + "/inside.save", pattern(50, 9)));
    EXPECT_EQ(AtomicFile::read(path), old);

    // The target is a folder that holds something: the rename is refused.
    const std::string folder = dir + "/folder.save";
    fs::create_directories(folder + "/keep");
    EXPECT_FALSE(AtomicFile::write(folder, pattern(50, 9)));
    EXPECT_TRUE(fs::is_directory(folder + "/keep"));
    // The refusal comes only at the rename, when the temporary file already exists, so the writer
    // has to remove it.
    EXPECT_FALSE(fs::exists(folder + ".tmp"));

    EXPECT_FALSE(AtomicFile::write("", pattern(1, 1)));
}

// A folder without write permission.
TEST_F(AtomicFileTest, ReadOnlyFolderLeavesOldFileByteIdentical) {
    const Bytes old = pattern(700, 10);
    ASSERT_TRUE(AtomicFile::write(path, old));
    zivolo::testing::make_read_only(dir);
    // Root is not held back by permission bits, so the write has to run without privileges. The
    // result is empty when that cannot be arranged, and the test is then skipped rather than
    // failed.
    const std::optional<bool> refused = zivolo::testing::run_unprivileged(
        [&] { return !AtomicFile::write(path, pattern(70, 11)); });
    if (!refused) GTEST_SKIP() << "cannot give up root here";
    EXPECT_TRUE(*refused);
    EXPECT_EQ(AtomicFile::read(path), old);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(AtomicFileTest, LeftoverTemporaryIsReplacedNotFollowed) {
    const std::string other = dir + "/progression-v1.save";
    const Bytes profile = pattern(400, 12);
    ASSERT_TRUE(AtomicFile::write(other, profile));
    // The leftover is a link to another save. Writing through it would overwrite the profile, and
    // renaming it would turn the save itself into a link; the last checks rule out both.
    fs::create_symlink(other, path + ".tmp");
    EXPECT_TRUE(AtomicFile::write(path, pattern(40, 13)));
    EXPECT_EQ(AtomicFile::read(path), pattern(40, 13));
    EXPECT_EQ(AtomicFile::read(other), profile);
    EXPECT_FALSE(fs::is_symlink(path));
}
