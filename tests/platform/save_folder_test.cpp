/*
 * Checks moving, probing, listing and removing files in a save folder against a real temporary
 * directory made anew for each test. Each test writes its files through AtomicFile, calls
 * SaveFolder, and then looks at the disk again, so that a wrong answer and a wrong effect on disk
 * are caught separately. The fault hook is set on the class rather than on an object and can
 * outlast a test, which is why TearDown clears it whatever the test did.
 */
#include "platform/save_folder.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/atomic_file.hpp"
#include "platform/support/unprivileged.hpp"

using namespace zivolo;
namespace fs = std::filesystem;

namespace {

// Different in length and content, so reading a file back tells which of the two ended up under a
// name.
const Bytes OLD = {1, 2, 3, 4};
const Bytes OTHER = {9, 8, 7};

class SaveFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the real name over the six X characters, so it needs a writable buffer;
        // afterwards tmpl holds the folder's path.
        std::string tmpl = fs::temp_directory_path() / "zivolo-folder-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        path = dir + "/run-v1.save";
        aside = path + ".aside";
    }
    void TearDown() override {
        SaveFolder::set_fault_hook(nullptr);
        std::error_code ec;
        // The read-only test takes write access away, and without it remove_all could not delete
        // the entries. The error_code overloads keep a failed clean-up from throwing.
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    std::string dir;
    std::string path;
    std::string aside;
};

}  // namespace

TEST_F(SaveFolderTest, MovesAFileToAFreeName) {
    ASSERT_TRUE(AtomicFile::write(path, OLD));
    ASSERT_TRUE(SaveFolder::move_new(path, aside));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(AtomicFile::read(aside), OLD);
}

TEST_F(SaveFolderTest, AMoveNeverReplacesWhatIsThere) {
    struct Case {
        const char* name;
        bool folder_at_target;
    };
    for (const Case c : {Case{"a file", false}, Case{"a folder", true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(AtomicFile::write(path, OLD));
        if (c.folder_at_target) {
            fs::create_directory(aside);
        } else {
            ASSERT_TRUE(AtomicFile::write(aside, OTHER));
        }
        EXPECT_FALSE(SaveFolder::move_new(path, aside));
        EXPECT_EQ(AtomicFile::read(path), OLD);
        if (c.folder_at_target) {
            EXPECT_TRUE(fs::is_directory(aside));
        } else {
            EXPECT_EQ(AtomicFile::read(aside), OTHER);
        }
        // Frees the name for the next case. After the last case there is no target left, so the
        // refusals below come from the names themselves and not from an occupied target.
        fs::remove(aside);
    }
    EXPECT_FALSE(SaveFolder::move_new(dir + "/missing.save", aside));
    EXPECT_FALSE(SaveFolder::move_new(path, path));
    EXPECT_FALSE(SaveFolder::move_new("", aside));
}

TEST_F(SaveFolderTest, TellsAFileFromNothingAndFromAFolder) {
    ASSERT_TRUE(AtomicFile::write(path, OLD));
    fs::create_directory(dir + "/folder.save");
    // Nothing is ever created under gone.save, so a check that followed the link would find no
    // file.
    fs::create_symlink(dir + "/gone.save", dir + "/link.save");
    EXPECT_TRUE(SaveFolder::has_file(path));
    EXPECT_TRUE(SaveFolder::has_file(dir + "/link.save")) << "a link is a file, even dangling";
    EXPECT_FALSE(SaveFolder::has_file(dir + "/missing.save"));
    EXPECT_FALSE(SaveFolder::has_file(path + "/inside.save")) << "under a file nothing can be";
    EXPECT_FALSE(SaveFolder::has_file(dir + "/folder.save"));
    EXPECT_FALSE(SaveFolder::has_file(""));
}

TEST_F(SaveFolderTest, ListsAndRemovesFiles) {
    ASSERT_TRUE(AtomicFile::write(path, OLD));
    ASSERT_TRUE(AtomicFile::write(aside, OTHER));
    fs::create_directory(dir + "/folder.save");
    std::optional<std::vector<std::string>> names = SaveFolder::names(dir);
    ASSERT_TRUE(names.has_value());
    // The test relies on no listing order, so it sorts before it compares.
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names,
              (std::vector<std::string>{"folder.save", "run-v1.save", "run-v1.save.aside"}));
    // A missing folder gives no value instead of an empty list, so a caller can tell the two
    // apart.
    EXPECT_FALSE(SaveFolder::names(dir + "/missing").has_value());

    EXPECT_TRUE(SaveFolder::remove(aside));
    EXPECT_FALSE(fs::exists(aside));
    EXPECT_TRUE(SaveFolder::remove(aside)) << "nothing is left to remove";
    EXPECT_FALSE(SaveFolder::remove(dir + "/folder.save")) << "folders are not removed";
    EXPECT_TRUE(fs::is_directory(dir + "/folder.save"));
}

TEST_F(SaveFolderTest, InjectedFaultsChangeNothing) {
    ASSERT_TRUE(AtomicFile::write(path, OLD));
    ASSERT_TRUE(AtomicFile::write(aside, OTHER));
    SaveFolder::set_fault_hook([](SaveFolder::Step, const std::string&) { return true; });
    EXPECT_FALSE(SaveFolder::move_new(path, dir + "/free.save"));
    EXPECT_FALSE(SaveFolder::remove(aside));
    SaveFolder::set_fault_hook(nullptr);
    EXPECT_EQ(AtomicFile::read(path), OLD);
    EXPECT_EQ(AtomicFile::read(aside), OTHER);
    EXPECT_FALSE(fs::exists(dir + "/free.save"));
}

TEST_F(SaveFolderTest, AReadOnlyFolderRefusesMovesAndRemovals) {
    ASSERT_TRUE(AtomicFile::write(path, OLD));
    ASSERT_TRUE(AtomicFile::write(aside, OTHER));
    // The files have to be written first: without write permission an ordinary user can create no
    // entry in the folder.
    zivolo::testing::make_read_only(dir);
    const std::optional<bool> refused = zivolo::testing::run_unprivileged([&] {
        // The three answers are folded into one bool because this may run in a forked child that
        // hands back only its exit status. has_file must still succeed, since the folder keeps its
        // read and enter bits.
        return !SaveFolder::move_new(path, dir + "/free.save") && !SaveFolder::remove(aside) &&
               SaveFolder::has_file(path);
    });
    if (!refused) GTEST_SKIP() << "cannot give up root here";
    EXPECT_TRUE(*refused);
    EXPECT_EQ(AtomicFile::read(path), OLD);
    EXPECT_EQ(AtomicFile::read(aside), OTHER);
    EXPECT_FALSE(fs::exists(dir + "/free.save"));
}
