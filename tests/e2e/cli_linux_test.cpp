// The real Linux binaries end to end: pipes, terminals, hung mounts, fake system roots.
#include <gtest/gtest.h>

#include <cctype>
#include <csignal>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "drives/linux/bounded_calls_linux.hpp"
#include "e2e/child_process.hpp"
#include "support/capture.hpp"
#include "support/fake_system.hpp"
#include "support/row_name.hpp"

namespace drivlet {
namespace {

using testing::ChildResult;
using testing::StdoutTarget;
using Env = std::map<std::string, std::string>;

const std::string BINARY = DRIVLET_BINARY;
const std::string FUSE_STUB_PROGRAM = FUSE_STUB;
const std::string RESTRICTED_START_PROGRAM = RESTRICTED_START;
const std::string STATIC_BINARY = DRIVLET_STATIC_BINARY;
const std::string EMULATOR = DRIVLET_TEST_EMULATOR;  // empty but in a cross build

// The command line that runs a program of this build: directly, or through the
// emulator of a cross build.
std::vector<std::string> built(std::vector<std::string> command) {
    if (!EMULATOR.empty()) {
        command.insert(command.begin(), EMULATOR);
    }
    return command;
}

ChildResult run_command(const std::vector<std::string>& command, Env environment = {},
                        StdoutTarget target = StdoutTarget::Pipe) {
    return testing::run_child(command.front(), command, environment, target);
}

// A command's run, and how long it took.
ChildResult timed_command(const std::vector<std::string>& command,
                          std::chrono::steady_clock::duration& spent, Env environment = {}) {
    const auto start = std::chrono::steady_clock::now();
    ChildResult run = run_command(command, std::move(environment));
    spent = std::chrono::steady_clock::now() - start;
    return run;
}

std::vector<std::string> joined(std::vector<std::string> first,
                                const std::vector<std::string>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

ChildResult drivlet(std::vector<std::string> arguments, Env environment = {},
                    StdoutTarget target = StdoutTarget::Pipe) {
    arguments.insert(arguments.begin(), BINARY);
    return run_command(built(arguments), environment, target);
}

std::size_t count_lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(Cli, DefaultTableIntoAPipeIsPlain) {
    const ChildResult run = drivlet({});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.starts_with(testing::TABLE_HEADING)) << run.out;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
    EXPECT_NE(run.out.find("\nC:\\    "), std::string::npos) << run.out;
}

TEST(Cli, ForcedColourColoursEveryRowAndNoColorWins) {
    const ChildResult coloured = drivlet({}, {{"CLICOLOR_FORCE", "1"}});
    const std::string rows = coloured.out.substr(testing::TABLE_HEADING.size());
    ASSERT_FALSE(rows.empty());
    for (std::size_t start = 0; start < rows.size(); start = rows.find('\n', start) + 1) {
        EXPECT_EQ(rows[start], '\x1b') << rows.substr(start);
    }
    const ChildResult plain = drivlet({"-nc"}, {{"CLICOLOR_FORCE", "1"}});
    EXPECT_EQ(plain.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(plain.status, 0);
}

TEST(Cli, HelpWinsWhereverItStands) {
    const ChildResult alone = drivlet({"-h"});
    EXPECT_EQ(count_lines(alone.out), 29u);
    EXPECT_NE(alone.out.find("    " + BINARY + " [OPTIONS]\n"), std::string::npos);
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"-v", "--help"}, {"-?", "-nc"}, {"x", "-h", "-v"}}) {
        const ChildResult run = drivlet(arguments);
        EXPECT_EQ(run.out, alone.out);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
    }
    const ChildResult coloured = drivlet({"-h", "--no-color"}, {{"CLICOLOR_FORCE", "1"}});
    EXPECT_NE(coloured.out.find("\x1b[1mUSAGE:\x1b[0m\n"), std::string::npos);
}

TEST(Cli, SwitchOrderAndIgnoredArgumentsChangeNothing) {
    const ChildResult verbose = drivlet({"-v", "-nc"}, {{"CLICOLOR_FORCE", "1"}});
    EXPECT_TRUE(verbose.out.starts_with("Windows Drive Information\n"));
    EXPECT_EQ(verbose.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(drivlet({"-nc", "-v"}, {{"CLICOLOR_FORCE", "1"}}).out, verbose.out);
    const ChildResult table = drivlet({});
    for (const char* ignored : {"-V", "--VERBOSE", "/?", "-vh", "--verbose=1", "verbose"}) {
        const ChildResult run = drivlet({ignored});
        EXPECT_EQ(run.out, table.out) << ignored;
        EXPECT_EQ(run.status, 0);
    }
}

TEST(Cli, ColourAtATerminal) {
    // script(1) gives the program a pseudo-terminal as standard output.
    const std::vector<std::string> command = built({BINARY});
    const ChildResult run = testing::run_child(
        "/usr/bin/script",
        {"script", "-qec", command.size() == 1 ? BINARY : EMULATOR + " " + BINARY, "/dev/null"},
        {{"TERM", "xterm"}});
    EXPECT_NE(run.out.find("\x1b[32mC:\\   \x1b[0m"), std::string::npos) << run.out;
}

// A folder that lives as long as the test, for a mount point.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "drivlet-mnt-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : "";
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

TEST(Cli, AWriteErrorReportedOnlyAtCloseIsAWriteError) {
    const ScratchFolder folder;
    const ChildResult run = run_command(
        built(joined({FUSE_STUB_PROGRAM, "fail-close", folder.path(), "drivlet-stub", "--"},
                     built({BINARY, "-nc"}))));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "drivlet: write error: Input/output error\n");
}

TEST(Cli, AHungFileSystemIsNotReadyAndTouchedOnlyWithinTheBound) {
    // The source text points into the hung file system: a run that used it as
    // a path would hang there for good.
    const ScratchFolder folder;
    const ChildResult run = run_command(built(joined({FUSE_STUB_PROGRAM, "hang", folder.path(),
                                                      "/dev/.." + folder.path() + "/x", "--"},
                                                     built({BINARY, "-nc"}))),
                                        {});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("<Not Ready>          Unknown    <Unknown>  <Unknown> \n"),
              std::string::npos)
        << run.out;
}

TEST(Cli, AServerThatAnswersLateHoldsUpNeitherTheRunNorItsReader) {
    // The server reads the statfs request and answers 30 s later: whatever
    // asked it is stuck in the kernel until then, and cannot be killed.
    const ScratchFolder folder;
    std::chrono::steady_clock::duration spent{};
    const ChildResult run = timed_command(
        built(joined({FUSE_STUB_PROGRAM, "slow", folder.path(), "server:/export", "--"},
                     built({BINARY, "-nc"}))),
        spent);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("<Not Ready>          Network    <Unknown>  <Unknown> \n"),
              std::string::npos)
        << run.out;
    // The process and the pipe it wrote end together, within the budget.
    EXPECT_LT(spent, std::chrono::milliseconds(2500));
}

TEST(Cli, WithoutAProcessToBeHadAVolumeThatMayHangIsNotReady) {
    if (!EMULATOR.empty()) {
        GTEST_SKIP() << "the emulator needs threads and processes of its own";
    }
    // No process for an unprivileged user: a call that may hang is not made
    // at all, rather than made in line without a bound.
    const ScratchFolder folder;
    std::chrono::steady_clock::duration spent{};
    const ChildResult run =
        timed_command({FUSE_STUB_PROGRAM, "hang", folder.path(), "/dev/vda", "--",
                       "/usr/bin/prlimit", "--nproc=0", "/usr/bin/setpriv", "--reuid=65534",
                       "--regid=65534", "--clear-groups", BINARY, "-nc"},
                      spent,
                      // The leak checker stops the world with a process of its own.
                      {{"ASAN_OPTIONS", "detect_leaks=0"}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("<Not Ready>          Unknown    <Unknown>  <Unknown> \n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("C:\\    <Not Ready>"), std::string::npos) << run.out;
    // Not made at all, it is not waited for either.
    EXPECT_LT(spent, std::chrono::milliseconds(1000));
}

TEST(Cli, AsTheFirstProcessOfItsNamespaceItEndsWithinTheBudget) {
    if (!EMULATOR.empty()) {
        GTEST_SKIP() << "the emulator cannot be the first process of a namespace for the binary";
    }
    // The kernel ends the first process of a PID namespace only once every
    // process of it has ended, and the server holds every request it reads:
    // a helper that asked it would hold up the run's end, and the pipeline,
    // for the 20 seconds the server keeps it.
    const ScratchFolder folder;
    std::chrono::steady_clock::duration spent{};
    const ChildResult run =
        timed_command({FUSE_STUB_PROGRAM, "hold", folder.path(), "server:/export", "--",
                       "/usr/bin/unshare", "--pid", "--fork", BINARY, "-nc"},
                      spent);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("<Not Ready>          Network    <Unknown>  <Unknown> \n"),
              std::string::npos)
        << run.out;
    EXPECT_LT(spent, std::chrono::milliseconds(2500));
}

// A run that dies of a signal while its helpers wait on a file system that
// never reads their requests, so that a helper can still be killed: no helper
// may outlive it.
struct SignalledRun {
    const char* name;
    std::vector<std::string> command;  // the binary stands as "$0" in a shell's words
    int status = 0;                    // how the command ends
};

class SignalledRuns : public ::testing::TestWithParam<SignalledRun> {};

TEST_P(SignalledRuns, LeaveNoHelperBehind) {
    if (!EMULATOR.empty()) {
        GTEST_SKIP() << "the emulator's own processes outlive the binary's";
    }
    const ScratchFolder folder;
    std::vector<std::string> command = {FUSE_STUB_PROGRAM, "deaf",         folder.path(),
                                        "server:/export",  "--count-left", "--"};
    for (const std::string& word : GetParam().command) {
        command.push_back(word == "BINARY" ? BINARY : word);
    }
    const ChildResult run = run_command(command, {{"ASAN_OPTIONS", "detect_leaks=0"}});
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.starts_with(testing::TABLE_HEADING)) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SignalledRuns,
    ::testing::Values(
        // The reader goes away once it has the heading and C:'s row, which
        // come after the helpers started; the next row ends the run.
        SignalledRun{"reader_gone", {"/bin/sh", "-c", "\"$0\" -nc | head -3", "BINARY"}, 0},
        SignalledRun{"terminated",
                     {"/bin/sh", "-c",
                      "\"$0\" -nc & sleep 0.5; kill -TERM $!; { wait $!; } 2>/dev/null", "BINARY"},
                     128 + SIGTERM},
        SignalledRun{"alarm_inherited",
                     {RESTRICTED_START_PROGRAM, "--alarm", "1", "--", "BINARY", "-nc"},
                     128 + SIGALRM}),
    testing::RowName());

// Where the kernel will not close a range of descriptors at once (an older
// kernel, a container's seccomp profile), a copy of standard output above the
// soft limit must still be closed in every helper: one stuck in the kernel
// would otherwise keep the pipeline open.
struct RefusedRangeClose {
    const char* name;
    std::string error;
};

class RefusedRangeCloses : public ::testing::TestWithParam<RefusedRangeClose> {};

TEST_P(RefusedRangeCloses, KeepNoPipelineOpen) {
    if (!EMULATOR.empty()) {
        GTEST_SKIP() << "the emulator cannot filter the binary's system calls";
    }
    const ScratchFolder folder;
    std::chrono::steady_clock::duration spent{};
    const ChildResult run =
        timed_command({FUSE_STUB_PROGRAM, "hang", folder.path(), "server:/export", "--",
                       RESTRICTED_START_PROGRAM, "--refuse", "close_range=" + GetParam().error,
                       "--copy-stdout-to", "50", "--descriptor-limit", "20", "--", BINARY, "-nc"},
                      spent);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("<Not Ready>          Network    <Unknown>  <Unknown> \n"),
              std::string::npos)
        << run.out;
    EXPECT_LT(spent, std::chrono::milliseconds(2500));
}

INSTANTIATE_TEST_SUITE_P(Rows, RefusedRangeCloses,
                         ::testing::Values(RefusedRangeClose{"no_such_call", "ENOSYS"},
                                           RefusedRangeClose{"forbidden", "EPERM"}),
                         testing::RowName());

TEST(Cli, OutputBeyondTheFileSizeLimitIsAWriteError) {
    const ScratchFolder folder;
    const std::string file = folder.path() + "/out";
    std::string command = "exec /usr/bin/prlimit --fsize=0";
    for (const std::string& word : built({BINARY, "-nc"})) {
        command += " '" + word + "'";
    }
    const ChildResult run = run_command({"/bin/sh", "-c", command + " >'" + file + "'"});
    std::filesystem::remove(file);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "drivlet: write error: File too large\n");
}

// The static release binary in a fake system root, reading its mount table,
// /sys and /dev for real.
class ChrootedRun : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!EMULATOR.empty()) {
            GTEST_SKIP() << "a fake root holds no emulator to run the cross build's binary";
        }
        if (STATIC_BINARY.empty() || !std::filesystem::exists(STATIC_BINARY)) {
            GTEST_SKIP() << "needs the static release binary: make release";
        }
        std::filesystem::copy_file(STATIC_BINARY, system_.root() / "drivlet");
    }

    ChildResult drivlet_in_root(const std::vector<std::string>& arguments) {
        std::vector<std::string> command = {"chroot", system_.root().string(), "/drivlet"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return testing::run_child("/usr/sbin/chroot", command, {});
    }

    // `drivlet -nc` in the fake root, beside a FUSE server that never answers,
    // mounted at a folder of the root with the given source text; and how
    // long the run took.
    ChildResult drivlet_beside_hung_mount(const std::string& folder, const std::string& source,
                                          std::chrono::steady_clock::duration& spent) {
        const auto start = std::chrono::steady_clock::now();
        ChildResult run = testing::run_child(
            FUSE_STUB_PROGRAM,
            {FUSE_STUB_PROGRAM, "hang", (system_.root() / folder).string(), source, "--",
             "/usr/sbin/chroot", system_.root().string(), "/drivlet", "-nc"},
            {});
        spent = std::chrono::steady_clock::now() - start;
        return run;
    }

    testing::FakeSystem system_;
};

TEST_F(ChrootedRun, ALaptopsDrivesWithAHostileLabel) {
    system_.add({.name = "nvme0n1p1",
                 .number = "259:1",
                 .disk = "nvme0n1",
                 .partition_type = testing::EFI_SYSTEM_PARTITION});
    system_.add({.name = "nvme0n1p2",
                 .number = "259:2",
                 .disk = "nvme0n1",
                 .label = "System",
                 .uuid = "1b4e28ba-2fa1-11d2-883f-0016d3cca427"});
    // "abc", a right-to-left override, "def": the row must not turn around.
    system_.add({.name = "sda1",
                 .number = "8:1",
                 .disk = "sda",
                 .removable = true,
                 .label = "abc\\xe2\\x80\\xaedef",
                 .uuid = "0A1B-2C3D"});
    system_.mount_table(
        "1 0 259:2 / / rw - ext4 /dev/nvme0n1p2 rw\n"
        "2 1 0:21 / /proc rw - proc proc rw\n"
        "3 1 259:1 / /boot/efi rw - vfat /dev/nvme0n1p1 rw\n"
        "4 1 8:1 / /media/USB rw - vfat /dev/sda1 rw\n"
        "5 1 0:50 / /net/share rw - nfs4 server:/export rw\n"
        "6 1 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n");
    const ChildResult run = drivlet_in_root({"-nc"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, testing::TABLE_HEADING +
                           "C:\\    System               Fixed      ext4       1B4E:28BA \n"
                           "D:\\    abc\uFFFDdef              Removable  vfat       0A1B:2C3D \n"
                           "E:\\    <No Label>           Network    nfs4       0000:0000 \n");
}

// What a terminal app on a phone sees: the root in memory, the system's
// partitions, and the internal storage and the card through their views.
// Phones keep no udev records; the card's volume number is its folder's name.
TEST_F(ChrootedRun, APhoneShowsItsStorageAndCardNotItsPartitions) {
    system_.add({.name = "dm-2", .number = "253:2"});
    system_.add({.name = "mmcblk0p20", .number = "179:20", .disk = "mmcblk0", .mmc_type = "MMC"});
    system_.add({.name = "mmcblk1p1", .number = "179:65", .disk = "mmcblk1", .mmc_type = "SD"});
    system_.mount_table(
        "1 0 0:1 / / ro - rootfs rootfs ro\n"
        "2 1 0:4 / /proc rw - proc proc rw\n"
        "3 1 253:0 / /system ro - ext4 /dev/block/dm-0 ro\n"
        "4 1 253:1 / /vendor ro - ext4 /dev/block/dm-1 ro\n"
        "5 1 179:20 / /cache rw - ext4 /dev/block/bootdevice/by-name/cache rw\n"
        "6 1 253:2 / /data rw - f2fs /dev/block/dm-2 rw\n"
        "7 1 0:16 / /mnt rw - tmpfs tmpfs rw\n"
        "8 7 179:65 / /mnt/media_rw/3533-3632 rw - vfat /dev/block/vold/public:179,65 rw\n"
        "9 7 0:31 / /mnt/runtime/write/3533-3632 rw - sdcardfs /mnt/media_rw/3533-3632 rw\n"
        "10 7 0:30 / /mnt/runtime/write/emulated rw - sdcardfs /data/media rw\n"
        "11 1 0:17 / /storage rw - tmpfs tmpfs rw\n"
        "12 11 0:30 / /storage/emulated rw - sdcardfs /data/media rw\n"
        "13 11 0:31 / /storage/3533-3632 rw - sdcardfs /mnt/media_rw/3533-3632 rw\n");
    const ChildResult run = drivlet_in_root({"-nc"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, testing::TABLE_HEADING +
                           "C:\\    <No Label>           Fixed      rootfs     0000:0000 \n"
                           "D:\\    <No Label>           Removable  vfat       3533:3632 \n"
                           "E:\\    <No Label>           Fixed      sdcardfs   0000:0000 \n");
}

TEST_F(ChrootedRun, AHungFileSystemHoldsUpNoOtherDrive) {
    // A hung FUSE file system on a loop device, whose source text names a
    // disk; beneath it, a disk's folder bound over; after them, a RAM disk.
    // None may cost another drive its answer.
    system_.add({.name = "sda1", .number = "8:1", .disk = "sda", .label = "System"});
    system_.add({.name = "sdb1", .number = "8:17", .disk = "sdb"});
    system_.add({.name = "loop0", .number = "7:0"});
    system_.mount_table(
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 7:0 / /a/hung rw - fuseblk /dev/vda rw\n"
        "3 2 8:17 /shared /a/hung/sub rw - ext4 /dev/sdb1 rw\n"
        "4 1 0:41 / /c/ram rw - tmpfs tmpfs rw\n");
    std::chrono::steady_clock::duration spent{};
    const ChildResult run = drivlet_beside_hung_mount("a/hung", "/dev/vda", spent);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, testing::TABLE_HEADING +
                           "C:\\    System               Fixed      ext4       0000:0000 \n"
                           "D:\\    <Not Ready>          Fixed      <Unknown>  <Unknown> \n"
                           "E:\\    <Not Ready>          Fixed      <Unknown>  <Unknown> \n"
                           "F:\\    <No Label>           RAM Disk   tmpfs      0000:0000 \n");
    EXPECT_LT(spent, std::chrono::milliseconds(2500));
}

// The rows of RAM disks at /r00 onwards, from D: (as lettered) or as mount
// table lines (device numbers from 0:100).
std::string ram_disk_rows(char first_letter, int count) {
    std::string rows;
    for (int k = 0; k < count; ++k) {
        rows += std::string(1, static_cast<char>(first_letter + k)) +
                ":\\    <No Label>           RAM Disk   tmpfs      0000:0000 \n";
    }
    return rows;
}

std::string ram_disk_mounts(int count) {
    std::string lines;
    for (int k = 0; k < count; ++k) {
        const std::string number = std::to_string(k);
        lines += std::to_string(100 + k) + " 1 0:" + std::to_string(100 + k) + " / /r" +
                 (k < 10 ? "0" : "") + number + " rw - tmpfs tmpfs rw\n";
    }
    return lines;
}

TEST_F(ChrootedRun, AHungFolderCheckAmongMoreDrivesThanLettersCostsOnlyItsDrive) {
    // A loop-mounted disk's folder bound beneath a FUSE mount that never
    // answers, and elsewhere; 30 RAM disks. The check of the folder beneath
    // the hung mount never answers: it may cost only its own drive.
    system_.add({.name = "sda1", .number = "8:1", .disk = "sda", .label = "System"});
    system_.add({.name = "loop0", .number = "7:0"});
    system_.mount_table(
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 0:60 / /h rw - fuse.drivlet-stub /dev/fuse rw\n"
        "3 2 7:0 /shared /h/x rw - ext4 /dev/loop0 rw\n"
        "4 1 7:0 /other /zzzz/other rw - ext4 /dev/loop0 rw\n" +
        ram_disk_mounts(30));
    std::chrono::steady_clock::duration spent{};
    const ChildResult run = drivlet_beside_hung_mount("h", "/dev/fuse", spent);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The disk first (fixed disks get letters first), then as many RAM disks
    // as letters are left; the FUSE mount, unknown, gets none.
    EXPECT_EQ(run.out, testing::TABLE_HEADING +
                           "C:\\    System               Fixed      ext4       0000:0000 \n"
                           "D:\\    <Not Ready>          Fixed      <Unknown>  <Unknown> \n" +
                           ram_disk_rows('E', 22));
    EXPECT_LT(spent, std::chrono::milliseconds(2500));
}

TEST_F(ChrootedRun, AThousandFoldersBoundBeneathAHungMountForkNoMoreThanTheCap) {
    const std::string strace = "/usr/bin/strace";
    if (!std::filesystem::exists(strace)) {
        GTEST_SKIP() << "counts the run's processes with strace";
    }
    system_.add({.name = "sda1", .number = "8:1", .disk = "sda", .label = "System"});
    system_.add({.name = "loop0", .number = "7:0"});
    std::string mounts =
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 0:60 / /h rw - fuse.drivlet-stub /dev/fuse rw\n";
    for (int k = 0; k < 1000; ++k) {
        mounts += std::to_string(3 + k) + " 2 7:0 /f" + std::to_string(k) + " /h/b" +
                  std::to_string(1000 + k) + " rw - ext4 /dev/loop0 rw\n";
    }
    system_.mount_table(mounts);
    // The server never reads a request, so that the helpers can be killed at
    // the run's end, and strace, which waits for every process it follows,
    // ends with the run.
    const std::string hung = (system_.root() / "h").string();
    const std::string trace = (system_.root() / "trace").string();
    const ChildResult run =
        testing::run_child(FUSE_STUB_PROGRAM,
                           {FUSE_STUB_PROGRAM, "deaf", hung, "/dev/fuse", "--", strace, "-f", "-qq",
                            "-e", "trace=fork,vfork,clone,clone3", "-o", trace, "/usr/sbin/chroot",
                            system_.root().string(), "/drivlet", "-nc"},
                           {});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, testing::TABLE_HEADING +
                           "C:\\    System               Fixed      ext4       0000:0000 \n"
                           "D:\\    <Not Ready>          Unknown    <Unknown>  <Unknown> \n"
                           "E:\\    <Not Ready>          Fixed      <Unknown>  <Unknown> \n");
    // Every process started, by the lines of the trace that end in its number.
    std::ifstream lines(trace);
    std::size_t started = 0;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.rfind(" = ");
        started +=
            equals != std::string::npos && std::isdigit(line[equals + 3]) && line[equals + 3] != '0'
                ? 1
                : 0;
    }
    EXPECT_GE(started, 1u);
    EXPECT_LE(started, HELPER_PROCESS_CAP);
}

TEST_F(ChrootedRun, OutOfMemoryIsSaidAfterTheLinesWritten) {
    // 3,000 mounts at long mount points: more than the address space allows
    // once the heading is written.
    std::string mounts = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
    const std::string deep = "/" + std::string(250, 'm') + "/" + std::string(250, 'n') + "/" +
                             std::string(250, 'o') + "/" + std::string(250, 'p') + "/" +
                             std::string(250, 'q') + "/" + std::string(250, 'r');
    for (int k = 0; k < 3000; ++k) {
        mounts += std::to_string(2 + k) + " 1 0:" + std::to_string(100 + k) + " / /srv" + deep +
                  std::to_string(k) + " rw - tmpfs tmpfs rw\n";
    }
    system_.write("proc/self/mountinfo", mounts);
    const ChildResult run =
        testing::run_child("/usr/bin/prlimit",
                           {"prlimit", "--as=" + std::to_string(6 << 20), "/usr/sbin/chroot",
                            system_.root().string(), "/drivlet", "-nc"},
                           {});
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "drivlet: out of memory\n");
    EXPECT_EQ(run.out, testing::TABLE_HEADING);
}

TEST_F(ChrootedRun, MountPointsLongerThanPathMaxAreAsked) {
    // Longer than the kernel takes as one path: each is walked to a piece at
    // a time, the RAM disk's in line and the share's by its helper.
    std::string deep;
    for (int k = 0; k < 20; ++k) {
        deep += "/" + std::string(249, static_cast<char>('a' + k));
    }
    ASSERT_EQ(deep.size(), 5000u);
    system_.add({.name = "sda1", .number = "8:1", .disk = "sda", .label = "System"});
    system_.mount_table(
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 0:41 / /m" +
        deep +
        " rw - tmpfs tmpfs rw\n"
        "3 1 0:50 / /n" +
        deep + " rw - nfs4 server:/export rw\n");
    const ChildResult run = drivlet_in_root({"-nc"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, testing::TABLE_HEADING +
                           "C:\\    System               Fixed      ext4       0000:0000 \n"
                           "D:\\    <No Label>           RAM Disk   tmpfs      0000:0000 \n"
                           "E:\\    <No Label>           Network    nfs4       0000:0000 \n");
}

// A label as udev names its link (bytes of UTF-8, a blank as \x20) and the
// 20 columns of its cell: the Type column starts at column 28 in every script.
struct ScriptLabel {
    const char* name;
    std::string link_name;
    std::string cell;
};

class ChrootedLabel : public ChrootedRun, public ::testing::WithParamInterface<ScriptLabel> {};

TEST_P(ChrootedLabel, LinesUpTheTypeColumn) {
    system_.add({.name = "sda1", .number = "8:1", .disk = "sda", .label = GetParam().link_name});
    system_.mount_table("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n");
    const std::vector<std::string> command = {"chroot", system_.root().string(), "/drivlet"};
    const ChildResult plain = testing::run_child("/usr/sbin/chroot", command, {});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.out, testing::TABLE_HEADING + "C:\\    " + GetParam().cell +
                             " Fixed      ext4       0000:0000 \n");
    const ChildResult coloured =
        testing::run_child("/usr/sbin/chroot", command, {{"CLICOLOR_FORCE", "1"}});
    EXPECT_EQ(coloured.out,
              testing::TABLE_HEADING +
                  testing::esc("<ESC>[32mC:\\   <ESC>[0m <ESC>[32m" + GetParam().cell +
                               "<ESC>[0m <ESC>[32mFixed     <ESC>[0m <ESC>[32mext4 "
                               "     <ESC>[0m <ESC>[32m0000:0000 <ESC>[0m\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ChrootedLabel,
    ::testing::Values(
        ScriptLabel{"japanese", "\u65E5\u672C\u8A9E\u30E9\u30D9\u30EB",
                    "\u65E5\u672C\u8A9E\u30E9\u30D9\u30EB        "},
        ScriptLabel{"hangul_cut",
                    "\uD55C\uAD6D\uC5B4\\x20\uBCFC\uB968\\x20\uB808\uC774\uBE14\\x20\uC774\uB984",
                    "\uD55C\uAD6D\uC5B4 \uBCFC\uB968 \uB808\uC774... "},
        ScriptLabel{"fullwidth", "\uFF21\uFF22\uFF23\\x20\uFF44\uFF49\uFF53\uFF4B",
                    "\uFF21\uFF22\uFF23 \uFF44\uFF49\uFF53\uFF4B     "},
        ScriptLabel{"two_emoji", "\U0001F4BE\U0001F4BF", "\U0001F4BE\U0001F4BF                "},
        ScriptLabel{"combining_accents", "e\u0301te\u0301\\x20cafe\u0301",
                    "e\u0301te\u0301 cafe\u0301            "},
        ScriptLabel{"word_joiners", "\u2060\u2060\u2060\u2060\u2060\u2060X",
                    "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDX             "},
        // Characters that draw nothing take no column.
        ScriptLabel{"zero_width_non_joiners",
                    "A\u200C\u200C\u200C\u200C\u200C\u200C\u200C\u200C\u200C\u200C"
                    "\u200C\u200C\u200C\u200C\u200C\u200C\u200C\u200C\u200C",
                    "A\u200C\u200C\u200C\u200C\u200C\u200C\u200C\u200C\u200C\u200C"
                    "\u200C\u200C\u200C\u200C\u200C\u200C\u200C\u200C\u200C"
                    "                   "},
        ScriptLabel{"jamo_and_format_characters", "\u1100\u1160\uFFF9X\uFFFAY\uFFFB\U0001D173Z",
                    "\u1100\u1160\uFFF9X\uFFFAY\uFFFB\U0001D173Z               "}),
    testing::RowName());

// Started under a name that holds escape sequences, a bell and a direction
// override: the usage line shows them replaced and the terminal gets none.
TEST(Cli, HelpShowsAHostileProgramNameCleaned) {
    const std::string name = "\x1b]0;owned\x07\x1b[2Jdriv\u202Elet";
    // An emulator is told the name to start the program under.
    const ChildResult run =
        EMULATOR.empty() ? testing::run_child(BINARY, {name, "-h"}, {{"CLICOLOR_FORCE", "1"}})
                         : testing::run_child(EMULATOR, {EMULATOR, "-0", name, BINARY, "-h"},
                                              {{"CLICOLOR_FORCE", "1"}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("\n    \uFFFD]0;owned\uFFFD\uFFFD[2Jdriv\uFFFDlet [OPTIONS]\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find('\x07'), std::string::npos);
    EXPECT_EQ(run.out.find("\u202E"), std::string::npos);
    EXPECT_EQ(run.out.find("\x1b]"), std::string::npos);
}

TEST_F(ChrootedRun, WithoutAMountTableTheRootStillStands) {
    const ChildResult run = drivlet_in_root({"-nc"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, testing::TABLE_HEADING +
                           "C:\\    <No Label>           Fixed                 0000:0000 \n");
}

// Hostile and broken surroundings: each row states what must come of them.
struct HostileCase {
    const char* name;
    std::vector<std::string> arguments;
    Env environment;
    StdoutTarget target = StdoutTarget::Pipe;
    // What must come of it.
    int status = 0;
    int signal = 0;
    std::string err;
    bool table_like_default = false;    // the output equals the plain default table
    bool verbose_like_default = false;  // the output equals the plain verbose report
};

class HostileInput : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileInput, EndsAsStated) {
    const HostileCase& row = GetParam();
    const ChildResult run = drivlet(row.arguments, row.environment, row.target);
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.signal, row.signal);
    EXPECT_EQ(run.err, row.err);
    if (row.table_like_default) {
        EXPECT_EQ(run.out, drivlet({}).out);
    } else if (row.verbose_like_default) {
        EXPECT_EQ(run.out, drivlet({"-v"}).out);
    } else if (row.target == StdoutTarget::Pipe) {
        EXPECT_EQ(run.out, "");
    }
}

std::vector<std::string> many_arguments() {
    std::vector<std::string> arguments(100000, "--unknown");
    arguments.push_back("\xFF\xFE");
    return arguments;
}

const std::string NO_SPACE = "drivlet: write error: No space left on device\n";

INSTANTIATE_TEST_SUITE_P(
    Rows, HostileInput,
    ::testing::Values(
        HostileCase{
            .name = "full_device", .target = StdoutTarget::DevFull, .status = 1, .err = NO_SPACE},
        HostileCase{.name = "full_device_verbose",
                    .arguments = {"-v"},
                    .target = StdoutTarget::DevFull,
                    .status = 1,
                    .err = NO_SPACE},
        HostileCase{.name = "full_device_help",
                    .arguments = {"-h"},
                    .target = StdoutTarget::DevFull,
                    .status = 1,
                    .err = NO_SPACE},
        HostileCase{.name = "stdout_closed",
                    .target = StdoutTarget::Closed,
                    .status = 1,
                    .err = "drivlet: write error: Bad file descriptor\n"},
        HostileCase{.name = "reader_gone",
                    .target = StdoutTarget::PipeClosedEarly,
                    .status = -1,
                    .signal = SIGPIPE},
        HostileCase{.name = "reader_gone_with_sigpipe_blocked",
                    .target = StdoutTarget::PipeClosedEarlySigpipeBlocked,
                    .status = -1,
                    .signal = SIGPIPE},
        HostileCase{.name = "slow_reader_of_a_non_blocking_pipe",
                    .arguments = {"-v"},
                    .target = StdoutTarget::SlowNonBlockingPipe,
                    .verbose_like_default = true},
        HostileCase{.name = "hundred_thousand_arguments",
                    .arguments = many_arguments(),
                    .table_like_default = true},
        HostileCase{.name = "arguments_not_utf8",
                    .arguments = {"-v\xFF", "\xC0\xAD", "\xED\xA0\x80"},
                    .table_like_default = true},
        HostileCase{.name = "colour_variables_not_utf8",
                    .environment = {{"CLICOLOR_FORCE", "\xFF"}, {"COLORTERM", "\xFE"}},
                    .table_like_default = true},
        HostileCase{.name = "colour_variables_very_long",
                    .environment = {{"CLICOLOR", std::string(100000, '0')},
                                    {"NO_COLOR", std::string(100000, 'x')},
                                    {"COLORTERM", std::string(100000, 't')}},
                    .table_like_default = true}),
    testing::RowName());

}  // namespace
}  // namespace drivlet
