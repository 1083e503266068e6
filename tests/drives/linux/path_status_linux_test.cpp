// The status of a file and of its volume by a path of any length.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>

#include "drives/linux/path_status_linux.hpp"
#include "support/row_name.hpp"

namespace drivlet {
namespace {

// A temporary folder with a path of about 5,000 characters beneath it,
// made one name at a time, whose last name is a folder holding a file.
class DeepPath : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "drivlet-deep-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        top_ = pattern;
        deep_ = top_;
        int folder = ::open(top_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const std::string name(240, 'd');
        for (int depth = 0; depth < 20; ++depth) {
            ASSERT_EQ(::mkdirat(folder, name.c_str(), 0755), 0);
            const int next = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(folder);
            folder = next;
            ASSERT_GE(folder, 0);
            deep_ += "/" + name;
        }
        ::close(::openat(folder, "file", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        ::close(folder);
    }
    void TearDown() override { std::filesystem::remove_all(top_); }

    std::string top_;
    std::string deep_;  // the deepest folder
};

TEST_F(DeepPath, AFolderAndAFileBeyondPathMaxAnswer) {
    ASSERT_GT(deep_.size(), 4800u);
    struct stat status {};
    // The kernel refuses the path whole: what a plain call would meet.
    ASSERT_EQ(::stat(deep_.c_str(), &status), -1);
    ASSERT_EQ(errno, ENAMETOOLONG);
    ASSERT_EQ(file_status(deep_.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    ASSERT_EQ(file_status((deep_ + "/file").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    ASSERT_EQ(file_status((deep_ + "/").c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    struct statvfs volume {};
    struct statvfs expected {};
    ASSERT_EQ(volume_status(deep_.c_str(), &volume), 0);
    ASSERT_EQ(::statvfs(top_.c_str(), &expected), 0);
    EXPECT_EQ(volume.f_fsid, expected.f_fsid);
    EXPECT_EQ(volume.f_namemax, expected.f_namemax);
}

// Paths that fail, short or long, and why.
struct FailingPath {
    const char* name;
    std::string beneath_deep;  // appended to the deepest folder; empty: a short path
    std::string path;          // the short path
    int error = 0;
};

class FailingPaths : public DeepPath, public ::testing::WithParamInterface<FailingPath> {};

TEST_P(FailingPaths, FailAsTheKernelSays) {
    const FailingPath& row = GetParam();
    const std::string path = row.beneath_deep.empty() ? row.path : deep_ + row.beneath_deep;
    struct stat status {};
    errno = 0;
    EXPECT_EQ(file_status(path.c_str(), &status), -1);
    EXPECT_EQ(errno, row.error);
    struct statvfs volume {};
    errno = 0;
    EXPECT_EQ(volume_status(path.c_str(), &volume), -1);
    EXPECT_EQ(errno, row.error);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FailingPaths,
    ::testing::Values(
        FailingPath{.name = "missing_beyond_path_max", .beneath_deep = "/missing", .error = ENOENT},
        FailingPath{.name = "missing_folder_on_the_way",
                    .beneath_deep = "/missing/" + std::string(PATH_MAX, 'x').replace(100, 1, "/"),
                    .error = ENOENT},
        FailingPath{.name = "a_name_longer_than_path_max",
                    .beneath_deep = "/" + std::string(PATH_MAX + 10, 'x'),
                    .error = ENAMETOOLONG},
        FailingPath{.name = "missing_short", .path = "/nonexistent-drivlet-path", .error = ENOENT},
        FailingPath{.name = "empty", .path = "", .error = ENOENT}),
    testing::RowName());

}  // namespace
}  // namespace drivlet
