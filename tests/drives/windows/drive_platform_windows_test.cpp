// The Windows drive platform on made-up system calls: drives that answer late
// or never, mappings that are not connected, threads that cannot be had.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "drives/drive_type.hpp"
#include "drives/windows/drive_platform_windows.hpp"
#include "drives/windows/helper_threads_windows.hpp"
#include "support/shown_drives.hpp"

namespace drivlet {
namespace {

using Clock = std::chrono::steady_clock;
using testing::drive;
using testing::not_ready;
using testing::ShownDrive;
using enum DriveType;

// A call that waits until its thread's I/O is cancelled, or the test ends.
constexpr DWORD NEVER = INFINITE;

// Sets up one letter on the made-up machine: the type it reports and how late, whether its volume
// query succeeds and how late, what its connection query returns, and its DOS device target. The
// defaults give a ready fixed local volume that answers at once, and NEVER makes a call wait until
// it is cancelled or the test ends.
struct MadeUpDrive {
    UINT type = DRIVE_FIXED;
    DWORD type_delay = 0;  // milliseconds
    bool ready = true;
    DWORD volume_delay = 0;
    // Returned unchanged by the connection call.
    DWORD connection = ERROR_NOT_CONNECTED;
    std::u16string dos_device = u"\\Device\\HarddiskVolume1";
};

// One system call as the made-up machine saw it.
struct Call {
    std::string what;  // "type C", "volume C", "connection C", "dos_device C", "thread"
    DWORD thread = 0;
    UINT error_mode = 0;
};

// The made-up machine behind the calls. Helper threads reach it through these
// globals; every test starts it afresh and waits, at its end, for every call
// still inside it to leave.
struct Machine {
    std::mutex mutex;
    std::map<char, MadeUpDrive> drives;
    std::vector<Call> calls;
    std::set<DWORD> cancelled;
    std::set<DWORD> cancelling_threads;
    // Counts cancels issued while walk_over is false, that is, while a walk is still running.
    int cancels_during_walk = 0;
    // When false, a cancelled call keeps waiting, and made_up_cancel itself then waits until the
    // test ends.
    bool cancel_ends_waits = true;
    int threads_left = -1;   // how many more threads can be had; -1: any number
    DWORD thread_delay = 0;  // what making one thread takes, in milliseconds
    // As under Wine, where one server thread serves every call: a thread is
    // made only once no call to a drive is in flight.
    bool one_call_at_a_time = false;
    // The letter at the front of this path names the drive that the last test expects to be
    // queried when no thread can be made.
    std::u16string windows_directory = u"C:\\Windows";
};
// One machine for the whole test binary; SetUp resets its settings, but each test sets its drives
// through drives().
Machine machine;
// Set by TearDown so that every NEVER wait returns false and its call can leave.
std::atomic<bool> test_over{false};
// Cleared and set around each walk so that made_up_cancel can tell a cancel during the walk from
// one after it.
std::atomic<bool> walk_over{false};
// Counts made-up calls in progress; TearDown and several tests wait for it to reach zero, and in
// one-call-at-a-time mode thread creation waits for it too.
std::atomic<int> calls_inside{0};
// Threads made through the made-up calls that have not ended: none of them
// outlives its test.
std::atomic<int> threads_alive{0};

// Counts a call as in progress from construction to destruction, so the count drops on every
// return path; copying is deleted so that one call cannot be uncounted twice.
class Inside {
  public:
    Inside() { ++calls_inside; }
    ~Inside() { --calls_inside; }
    Inside(const Inside&) = delete;
    Inside& operator=(const Inside&) = delete;
};

// Records the call with the calling thread and its error mode, then returns a copy of the letter's
// settings so that the caller can wait without holding the mutex. at() throws for a letter the
// test did not define.
MadeUpDrive enter(const std::string& what, char letter) {
    const std::lock_guard hold(machine.mutex);
    machine.calls.push_back({what + " " + letter, ::GetCurrentThreadId(), ::GetThreadErrorMode()});
    return machine.drives.at(letter);
}

// False when the wait ended by cancellation or by the end of the test.
bool pause(DWORD milliseconds) {
    // A finite delay always counts as answered; only NEVER can end early.
    if (milliseconds != NEVER) {
        ::Sleep(milliseconds);
        return true;
    }
    // Polls every 5 ms for the end of the test or, when cancel_ends_waits is set, for a cancel
    // aimed at this thread.
    for (;;) {
        if (test_over) {
            return false;
        }
        {
            const std::lock_guard hold(machine.mutex);
            if (machine.cancel_ends_waits && machine.cancelled.contains(::GetCurrentThreadId())) {
                return false;
            }
        }
        ::Sleep(5);
    }
}

char letter_of(LPCWSTR path) {
    return static_cast<char>(path[0]);
}

// One bit per defined letter, bit 0 for A, so the walk sees exactly the drives the test set up.
DWORD WINAPI made_up_logical_drives() {
    const std::lock_guard hold(machine.mutex);
    DWORD mask = 0;
    for (const auto& [letter, drive] : machine.drives) {
        mask |= DWORD{1} << (letter - 'A');
    }
    return mask;
}

UINT WINAPI made_up_drive_type(LPCWSTR root_path) {
    const Inside inside;
    const MadeUpDrive drive = enter("type", letter_of(root_path));
    // Even a cancelled one answers, so that what its helper does next shows.
    pause(drive.type_delay);
    return drive.type;
}

// Writes the text and a NUL; the buffer must hold text.size() + 1 units.
void copy(std::u16string_view text, LPWSTR buffer) {
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = L'\0';
}

// Fails with ERROR_NOT_READY when the drive is not ready or its wait ended early. Otherwise it
// reports the label "Disk " plus the letter, NTFS and a fixed serial, which the expected drives
// repeat. The buffer sizes are not checked.
BOOL WINAPI made_up_volume(LPCWSTR root_path, LPWSTR volume_name, DWORD, LPDWORD serial,
                           LPDWORD max_component_length, LPDWORD flags, LPWSTR file_system_name,
                           DWORD) {
    const Inside inside;
    const char letter = letter_of(root_path);
    const MadeUpDrive drive = enter("volume", letter);
    if (!pause(drive.volume_delay) || !drive.ready) {
        ::SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    copy(u"Disk ", volume_name);
    // Overwrites the NUL that copy left at index 5, so drive C gets the label "Disk C".
    volume_name[5] = static_cast<wchar_t>(letter);
    volume_name[6] = L'\0';
    copy(u"NTFS", file_system_name);
    *serial = 0x1A2B3C4D;
    *max_component_length = 255;
    *flags = 0;
    return TRUE;
}

DWORD WINAPI made_up_connection(LPCWSTR local_name, LPWSTR remote_name, LPDWORD) {
    const Inside inside;
    const MadeUpDrive drive = enter("connection", letter_of(local_name));
    // The remote name is written even when the returned code is an error.
    copy(u"\\\\server\\share", remote_name);
    return drive.connection;
}

// Writes the target as a list ended by two NULs and returns the count including both. When size
// cannot hold them it returns 0 with ERROR_INSUFFICIENT_BUFFER. \Device\HarddiskVolume1 is 23
// units, so it needs 25.
DWORD WINAPI made_up_dos_device(LPCWSTR device_name, LPWSTR target, DWORD size) {
    const Inside inside;
    const MadeUpDrive drive = enter("dos_device", letter_of(device_name));
    if (drive.dos_device.size() + 2 > size) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    copy(drive.dos_device, target);
    target[drive.dos_device.size() + 1] = L'\0';
    return static_cast<DWORD>(drive.dos_device.size() + 2);
}

// Marks the target thread as cancelled so that its NEVER wait can return, and records which thread
// cancelled and whether the walk was still running.
BOOL WINAPI made_up_cancel(HANDLE thread) {
    const Inside inside;
    bool ends_waits = true;
    {
        const std::lock_guard hold(machine.mutex);
        machine.cancelled.insert(::GetThreadId(thread));
        machine.cancelling_threads.insert(::GetCurrentThreadId());
        // A cancel issued after walked() has set walk_over is not counted.
        machine.cancels_during_walk += walk_over ? 0 : 1;
        ends_waits = machine.cancel_ends_waits;
    }
    // A call that cancelling does not end holds up the cancel too, as it does
    // under Wine.
    if (!ends_waits) {
        pause(NEVER);
    }
    return TRUE;
}

// Carries the real routine and its parameter over to counted on the new thread.
struct CountedStart {
    LPTHREAD_START_ROUTINE routine;
    LPVOID parameter;
};

// Runs the routine on the new thread and then lowers threads_alive, so that TearDown can wait for
// every thread made through the made-up calls.
DWORD WINAPI counted(LPVOID start) {
    // Takes ownership of the start block, which made_up_create_thread released once the thread
    // existed.
    const std::unique_ptr<CountedStart> owned(static_cast<CountedStart*>(start));
    const DWORD status = owned->routine(owned->parameter);
    --threads_alive;
    return status;
}

// Makes a real thread within the limits the test sets. It fails with ERROR_NOT_ENOUGH_MEMORY once
// threads_left is 0. In one-call-at-a-time mode it first waits until no call is inside, and then
// it sleeps thread_delay milliseconds. Each thread made is recorded as a "thread" call on the
// creating thread.
HANDLE WINAPI made_up_create_thread(LPSECURITY_ATTRIBUTES security, SIZE_T stack,
                                    LPTHREAD_START_ROUTINE routine, LPVOID parameter, DWORD flags,
                                    LPDWORD id) {
    DWORD delay = 0;
    bool wait_for_calls = false;
    {
        const std::lock_guard hold(machine.mutex);
        if (machine.threads_left == 0) {
            ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        // A value of -1 means no limit and is never lowered; 3 allows three threads and then
        // refuses.
        machine.threads_left -= machine.threads_left > 0 ? 1 : 0;
        delay = machine.thread_delay;
        wait_for_calls = machine.one_call_at_a_time;
    }
    while (wait_for_calls && calls_inside > 0) {
        ::Sleep(1);
    }
    ::Sleep(delay);
    // Raised before the thread starts, so TearDown cannot see zero while a new thread has not yet
    // reached counted.
    ++threads_alive;
    auto start = std::make_unique<CountedStart>(CountedStart{routine, parameter});
    const HANDLE thread = ::CreateThread(security, stack, counted, start.get(), flags, id);
    // On failure the count is undone and start still owns the block, which is then freed.
    if (thread == nullptr) {
        --threads_alive;
        return nullptr;
    }
    // The new thread owns the block now, and counted deletes it.
    start.release();
    const std::lock_guard hold(machine.mutex);
    machine.calls.push_back({"thread", ::GetCurrentThreadId(), ::GetThreadErrorMode()});
    return thread;
}

// Returns the size needed, including the NUL, when size is too small, and otherwise the length
// copied without it: C:\Windows needs 11 units and returns 10.
UINT WINAPI made_up_windows_directory(LPWSTR buffer, UINT size) {
    const std::lock_guard hold(machine.mutex);
    const std::u16string& directory = machine.windows_directory;
    if (directory.size() + 1 > size) {
        return static_cast<UINT>(directory.size() + 1);
    }
    copy(directory, buffer);
    return static_cast<UINT>(directory.size());
}

// Handed to make_win32_platform in place of the real system calls, so every walk in these tests
// runs against the made-up machine.
constexpr Win32Calls MADE_UP_CALLS = {.logical_drives = made_up_logical_drives,
                                      .drive_type = made_up_drive_type,
                                      .volume_information = made_up_volume,
                                      .connection = made_up_connection,
                                      .dos_device = made_up_dos_device,
                                      .cancel_io = made_up_cancel,
                                      .create_thread = made_up_create_thread,
                                      .windows_directory = made_up_windows_directory};

// Resets the made-up machine before each test. After each test it ends every NEVER wait and waits
// for calls and threads to drain, so no helper from one test runs into the next.
class Win32PlatformTest : public ::testing::Test {
  protected:
    // Settings go back to their defaults; the drives are left for each test to set through
    // drives().
    void SetUp() override {
        test_over = false;
        const std::lock_guard hold(machine.mutex);
        machine.calls.clear();
        machine.cancelled.clear();
        machine.cancelling_threads.clear();
        machine.cancels_during_walk = 0;
        machine.cancel_ends_waits = true;
        machine.threads_left = -1;
        machine.thread_delay = 0;
        machine.one_call_at_a_time = false;
        machine.windows_directory = u"C:\\Windows";
    }

    void TearDown() override {
        test_over = true;
        // test_over makes every NEVER wait return false, so stuck calls leave and their threads
        // end; this loop has no time limit.
        while (calls_inside > 0 || threads_alive > 0) {
            ::Sleep(5);
        }
    }

    static void drives(std::map<char, MadeUpDrive> made_up) {
        const std::lock_guard hold(machine.mutex);
        machine.drives = std::move(made_up);
    }

    // The drives of one run, and how long the run took.
    std::vector<ShownDrive> walked() {
        // A platform is made for each walk.
        const auto platform = make_win32_platform(MADE_UP_CALLS);
        // Cleared before timing starts, so cancels during this walk count in cancels_during_walk.
        walk_over = false;
        const Clock::time_point start = Clock::now();
        std::vector<ShownDrive> shown = testing::shown_drives(*platform);
        elapsed = Clock::now() - start;
        // Set as soon as the walk returns; any cancel after this comes from a thread that outlives
        // the walk.
        walk_over = true;
        return shown;
    }

    static std::vector<Call> calls() {
        const std::lock_guard hold(machine.mutex);
        return machine.calls;
    }

    // Sorted, so the tests compare calls without depending on the order in which the helpers ran.
    static std::vector<std::string> calls_named(std::string_view prefix) {
        std::vector<std::string> named;
        for (const Call& call : calls()) {
            if (call.what.starts_with(prefix)) {
                named.push_back(call.what);
            }
        }
        std::sort(named.begin(), named.end());
        return named;
    }

    // Returns the thread of the first call with exactly this name, or 0 if there was none.
    static DWORD thread_of(std::string_view what) {
        for (const Call& call : calls()) {
            if (call.what == what) {
                return call.thread;
            }
        }
        return 0;
    }

    Clock::duration elapsed{};
};

using std::chrono::milliseconds;

// Five volume queries wait forever, and cancelling does not end them. Each of those drives should
// be shown not ready with the type it reported, and the walk should end after about one budget in
// all rather than one budget per drive.
TEST_F(Win32PlatformTest, FiveDrivesThatNeverAnswerCostTheRunOneBudget) {
    // A wait that even cancelling does not end, and a cancel that waits for it.
    machine.cancel_ends_waits = false;
    drives({{'C', {}},
            {'D', {.volume_delay = NEVER}},
            {'E', {.type = DRIVE_REMOTE, .volume_delay = NEVER}},
            {'F', {.volume_delay = NEVER}},
            {'G', {.type = DRIVE_CDROM, .volume_delay = NEVER}},
            {'H', {.volume_delay = NEVER}},
            {'I', {.type = DRIVE_REMOVABLE}}});
    EXPECT_EQ(walked(),
              (std::vector<ShownDrive>{
                  drive('C', Fixed, "Disk C", "NTFS", 0x1A2B3C4D), not_ready('D', Fixed),
                  not_ready('E', Network), not_ready('F', Fixed), not_ready('G', CdRom),
                  not_ready('H', Fixed), drive('I', Removable, "Disk I", "NTFS", 0x1A2B3C4D)}));
    // One budget, not five: one more would be four seconds.
    EXPECT_GE(elapsed, DRIVE_QUERY_BUDGET - milliseconds(50));
    // The upper bound allows a second of slack past the budget.
    EXPECT_LT(elapsed, DRIVE_QUERY_BUDGET + milliseconds(1000));
}

// The 1900 ms answer lands inside the budget and is shown; the 2100 ms answer lands outside it, so
// D is shown not ready.
TEST_F(Win32PlatformTest, AnAnswerWithinTheBudgetCountsOneAfterItDoesNot) {
    drives({{'C', {.volume_delay = 1900}}, {'D', {.volume_delay = 2100}}});
    EXPECT_EQ(walked(), (std::vector<ShownDrive>{drive('C', Fixed, "Disk C", "NTFS", 0x1A2B3C4D),
                                                 not_ready('D', Fixed)}));
}

// Each of the four drives takes 400 ms for its type and 400 ms for its volume.
TEST_F(Win32PlatformTest, DrivesDoNotWaitForOneAnother) {
    drives({{'C', {.type_delay = 400, .volume_delay = 400}},
            {'D', {.type_delay = 400, .volume_delay = 400}},
            {'E', {.type_delay = 400, .volume_delay = 400}},
            {'F', {.type_delay = 400, .volume_delay = 400}}});
    EXPECT_EQ(walked(), (std::vector<ShownDrive>{drive('C', Fixed, "Disk C", "NTFS", 0x1A2B3C4D),
                                                 drive('D', Fixed, "Disk D", "NTFS", 0x1A2B3C4D),
                                                 drive('E', Fixed, "Disk E", "NTFS", 0x1A2B3C4D),
                                                 drive('F', Fixed, "Disk F", "NTFS", 0x1A2B3C4D)}));
    // Side by side: 0.8 s; one after another it would be 3.2 s.
    EXPECT_LT(elapsed, milliseconds(1600));
    // Every drive answered: the helper threads and the canceller have ended
    // with the walk, so that none is ending when the process ends.
    EXPECT_EQ(threads_alive, 0);
}

// When the type never arrives it is taken from the DOS device target: L's redirector target makes
// it Network, while M's local volume and N's empty target leave it Unknown, whatever the drive
// itself would report.
TEST_F(Win32PlatformTest, ATypeThatNeverAnswersIsToldByTheDosDevice) {
    drives({{'C', {}},
            {'L',
             {.type = DRIVE_REMOTE,
              .type_delay = NEVER,
              .dos_device = u"\\Device\\LanmanRedirector\\;L:0000000000012345\\nas\\backup"}},
            {'M', {.type_delay = NEVER, .dos_device = u"\\Device\\HarddiskVolume4"}},
            {'N', {.type = DRIVE_REMOTE, .type_delay = NEVER, .dos_device = u""}}});
    EXPECT_EQ(walked(), (std::vector<ShownDrive>{drive('C', Fixed, "Disk C", "NTFS", 0x1A2B3C4D),
                                                 not_ready('L', Network), not_ready('M', Unknown),
                                                 not_ready('N', Unknown)}));
    EXPECT_LT(elapsed, DRIVE_QUERY_BUDGET + milliseconds(1000));
    // Every DOS device is read before any query is in flight, since a query
    // that waits may hold them up too.
    std::vector<std::string> first;
    for (const Call& call : calls()) {
        first.push_back(call.what);
    }
    // Only the first four recorded calls are compared: one DOS device read per letter, in letter
    // order.
    first.resize(4);
    EXPECT_EQ(first, (std::vector<std::string>{"dos_device C", "dos_device L", "dos_device M",
                                               "dos_device N"}));
}

// N's connection query returns ERROR_CONNECTION_UNAVAIL, so N gets no volume query and is shown
// not ready. O is connected and queried. P's ERROR_NOT_CONNECTED still leads to a volume query,
// which fails because P is not ready. C, a fixed drive, gets no connection query.
TEST_F(Win32PlatformTest, ARememberedMappingThatIsNotConnectedGetsNoVolumeQuery) {
    drives({{'C', {}},
            {'N', {.type = DRIVE_REMOTE, .connection = ERROR_CONNECTION_UNAVAIL}},
            {'O', {.type = DRIVE_REMOTE, .connection = NO_ERROR}},
            {'P', {.type = DRIVE_REMOTE, .ready = false, .connection = ERROR_NOT_CONNECTED}}});
    EXPECT_EQ(walked(),
              (std::vector<ShownDrive>{
                  drive('C', Fixed, "Disk C", "NTFS", 0x1A2B3C4D), not_ready('N', Network),
                  drive('O', Network, "Disk O", "NTFS", 0x1A2B3C4D), not_ready('P', Network)}));
    EXPECT_EQ(calls_named("connection"),
              (std::vector<std::string>{"connection N", "connection O", "connection P"}));
    EXPECT_EQ(calls_named("volume"),
              (std::vector<std::string>{"volume C", "volume O", "volume P"}));
}

// D's volume query and the type queries of E and F never answer. After the walk each is cancelled,
// and E and F must not go on to a volume or connection query.
TEST_F(Win32PlatformTest, HelpersStillAtWorkAtTheDeadlineAreCancelledAndStartNothingNew) {
    drives({{'C', {}},
            {'D', {.volume_delay = NEVER}},
            {'E', {.type_delay = NEVER}},
            {'F', {.type = DRIVE_REMOTE, .type_delay = NEVER}}});
    EXPECT_EQ(walked(), (std::vector<ShownDrive>{drive('C', Fixed, "Disk C", "NTFS", 0x1A2B3C4D),
                                                 not_ready('D', Fixed), not_ready('E', Unknown),
                                                 not_ready('F', Unknown)}));
    // The cancelled calls return; their helpers then ask nothing more.
    for (int wait = 0; calls_inside > 0 && wait < 400; ++wait) {
        ::Sleep(5);
    }
    // The cancelled calls should return within two seconds; the extra 100 ms gives a helper time
    // to make any follow-up query.
    EXPECT_EQ(calls_inside, 0);
    ::Sleep(100);
    // The cancelled threads must be exactly the three that made the stuck calls.
    const std::set<DWORD> stuck = {thread_of("volume D"), thread_of("type E"), thread_of("type F")};
    const std::lock_guard hold(machine.mutex);
    EXPECT_EQ(machine.cancelled, stuck);
    // The walk asks the system nothing once the deadline has passed, and a
    // cancel may wait itself: it is left to a thread of its own, after the walk.
    EXPECT_EQ(machine.cancels_during_walk, 0);
    // All cancels come from a single thread that is not the test's own.
    EXPECT_EQ(machine.cancelling_threads.size(), 1U);
    EXPECT_FALSE(machine.cancelling_threads.contains(::GetCurrentThreadId()));
    EXPECT_EQ(std::count_if(machine.calls.begin(), machine.calls.end(),
                            [](const Call& call) {
                                return call.what == "volume E" || call.what == "volume F" ||
                                       call.what == "connection F";
                            }),
              0);
}

// Runs once with mode 0 and once with SEM_NOGPFAULTERRORBOX already set on the test thread. Every
// drive query must come from another thread under DRIVE_QUERY_ERROR_MODE, and the test thread's
// mode must be unchanged after the walk.
TEST_F(Win32PlatformTest, EachHelperSetsItsErrorModeBeforeItsFirstQuery) {
    for (const UINT before : {UINT{0}, UINT{SEM_NOGPFAULTERRORBOX}}) {
        ASSERT_TRUE(::SetThreadErrorMode(before, nullptr));
        {
            const std::lock_guard hold(machine.mutex);
            machine.calls.clear();
        }
        drives({{'A', {.type = DRIVE_REMOVABLE, .ready = false}},
                {'C', {}},
                {'N', {.type = DRIVE_REMOTE}}});
        walked();
        std::vector<Call> made = calls();
        std::erase_if(made, [](const Call& call) {
            return call.what.starts_with("dos_device") || call.what == "thread";
        });
        // A type query and a volume query for each of A, C and N, plus a connection query for N,
        // the only remote drive.
        EXPECT_EQ(made.size(), 7U);  // three types, three volumes, one connection
        for (const Call& call : made) {
            EXPECT_EQ(call.error_mode, DRIVE_QUERY_ERROR_MODE) << call.what;
            EXPECT_NE(call.thread, ::GetCurrentThreadId()) << call.what;
        }
        EXPECT_EQ(::GetThreadErrorMode(), before);
    }
    ::SetThreadErrorMode(0, nullptr);
}

// Each thread creation waits while any call is inside and then takes 20 ms, and B's type takes 4
// s. Every helper must therefore exist before the first drive query, or B would hold up the
// letters after it.
TEST_F(Win32PlatformTest, EveryHelperExistsBeforeAnyDriveIsAsked) {
    // Under Wine a thread is made only once the drive being asked lets go:
    // a slow drive at B: would hold up the helpers of every later letter.
    machine.one_call_at_a_time = true;
    machine.thread_delay = 20;
    drives({{'B', {.type_delay = 4000}},
            {'C', {}},
            {'D', {.type = DRIVE_CDROM}},
            {'E', {.type = DRIVE_REMOTE}},
            {'F', {}}});
    EXPECT_EQ(walked(), (std::vector<ShownDrive>{not_ready('B', Unknown),
                                                 drive('C', Fixed, "Disk C", "NTFS", 0x1A2B3C4D),
                                                 drive('D', CdRom, "Disk D", "NTFS", 0x1A2B3C4D),
                                                 drive('E', Network, "Disk E", "NTFS", 0x1A2B3C4D),
                                                 drive('F', Fixed, "Disk F", "NTFS", 0x1A2B3C4D)}));
    EXPECT_LT(elapsed, DRIVE_QUERY_BUDGET + milliseconds(1000));
    const std::vector<Call> made = calls();
    const auto first_query = std::find_if(made.begin(), made.end(), [](const Call& call) {
        return !call.what.starts_with("dos_device") && call.what != "thread";
    });
    // No thread may be created after the first query.
    EXPECT_EQ(std::find_if(first_query, made.end(),
                           [](const Call& call) { return call.what == "thread"; }),
              made.end());
    // Five helpers and the canceller.
    EXPECT_EQ(std::count_if(made.begin(), first_query,
                            [](const Call& call) { return call.what == "thread"; }),
              6);
}

// Nothing is asked once the budget is spent: not by a helper whose making took
// it all, nor by one whose previous answer came too late.
TEST_F(Win32PlatformTest, NoQueryIsStartedAfterTheDeadline) {
    // One scenario: the delay for making each thread, the drives, and the drives expected to be
    // shown.
    struct Case {
        std::string name;
        DWORD thread_delay;
        std::map<char, MadeUpDrive> drives;
        std::vector<ShownDrive> shown;
    };
    // At 700 ms per thread the budget runs out before any type query is made, so the types come
    // from the DOS device targets alone. At 2300 ms, the type answers of D and F come after the
    // deadline.
    const std::vector<Case> cases = {
        {"threads made too slowly",
         700,
         {{'C', {}},
          {'D', {.type = DRIVE_CDROM, .dos_device = u"\\Device\\CdRom0"}},
          {'E', {.type = DRIVE_REMOTE, .dos_device = u"\\Device\\Mup\\;E:0001\\s\\x"}}},
         {not_ready('C', Unknown), not_ready('D', Unknown), not_ready('E', Network)}},
        {"types answered too late",
         0,
         {{'C', {}},
          {'D', {.type = DRIVE_REMOTE, .type_delay = 2300}},
          {'F', {.type_delay = 2300}}},
         {drive('C', Fixed, "Disk C", "NTFS", 0x1A2B3C4D), not_ready('D', Unknown),
          not_ready('F', Unknown)}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        {
            const std::lock_guard hold(machine.mutex);
            machine.calls.clear();
            machine.thread_delay = each.thread_delay;
        }
        drives(each.drives);
        EXPECT_EQ(walked(), each.shown);
        // The late answers come, and nothing follows them.
        for (int wait = 0; calls_inside > 0 && wait < 200; ++wait) {
            ::Sleep(5);
        }
        ::Sleep(100);
        std::vector<std::string> asked;
        for (const Call& call : calls()) {
            if (!call.what.starts_with("dos_device") && call.what != "thread" &&
                call.what != "type C" && call.what != "volume C") {
                asked.push_back(call.what);
            }
        }
        std::sort(asked.begin(), asked.end());
        const std::vector<std::string> none;
        const std::vector<std::string> late_types = {"type D", "type F"};
        // In the late-types case only the type calls of D and F may appear, with no volume or
        // connection query after them; when threads are slow nothing besides C's calls and thread
        // creations is asked.
        EXPECT_EQ(asked, each.thread_delay > 0 ? none : late_types);
        if (each.thread_delay > 0) {
            EXPECT_TRUE(calls_named("type").empty());
        }
    }
}

// Only three threads can be made, so the ten drives share them in turn. E's volume query never
// answers and holds one thread, yet every other drive at 150 ms should still be shown.
TEST_F(Win32PlatformTest, ThreeThreadsServeTenDrivesInTurn) {
    machine.threads_left = 3;
    std::map<char, MadeUpDrive> made_up;
    std::vector<ShownDrive> expected;
    for (char letter = 'C'; letter <= 'L'; ++letter) {
        made_up[letter] = {.volume_delay = letter == 'E' ? NEVER : DWORD{150}};
        expected.push_back(letter == 'E' ? not_ready('E', Fixed)
                                         : drive(letter, Fixed, std::string("Disk ") + letter,
                                                 "NTFS", 0x1A2B3C4D));
    }
    drives(made_up);
    EXPECT_EQ(walked(), expected);
    EXPECT_LT(elapsed, DRIVE_QUERY_BUDGET + milliseconds(1000));
    std::set<DWORD> threads;
    for (const Call& call : calls()) {
        if (!call.what.starts_with("dos_device") && call.what != "thread") {
            EXPECT_NE(call.thread, ::GetCurrentThreadId()) << call.what;
            threads.insert(call.thread);
        }
    }
    // Every query came from one of the three threads, and none from the test thread.
    EXPECT_EQ(threads.size(), 3U);
    // No thread was left for the canceller; the stuck helper goes with the process.
    EXPECT_TRUE(machine.cancelled.empty());
}

// With no thread to be had, only G, the drive named by g:\WINDOWS in either case, is queried, and
// on the test thread. C and D stay Unknown, while E's redirector target makes it Network.
TEST_F(Win32PlatformTest, WithoutThreadsOnlyTheDriveWindowsRunsFromIsAsked) {
    machine.threads_left = 0;
    machine.windows_directory = u"g:\\WINDOWS";
    drives({{'C', {}},
            {'D', {.type = DRIVE_CDROM, .dos_device = u"\\Device\\CdRom0"}},
            {'E', {.type = DRIVE_REMOTE, .dos_device = u"\\Device\\Mup\\;E:000000000001\\s\\x"}},
            {'G', {.dos_device = u"\\DEVICE\\HARDDISKVOLUME12"}}});
    ASSERT_TRUE(::SetThreadErrorMode(SEM_NOGPFAULTERRORBOX, nullptr));
    EXPECT_EQ(walked(), (std::vector<ShownDrive>{not_ready('C', Unknown), not_ready('D', Unknown),
                                                 not_ready('E', Network),
                                                 drive('G', Fixed, "Disk G", "NTFS", 0x1A2B3C4D)}));
    // The test thread's own error mode is expected back after the walk, although its queries ran
    // under DRIVE_QUERY_ERROR_MODE.
    EXPECT_EQ(::GetThreadErrorMode(), UINT{SEM_NOGPFAULTERRORBOX});
    ::SetThreadErrorMode(0, nullptr);
    std::vector<std::string> asked;
    for (const Call& call : calls()) {
        if (!call.what.starts_with("dos_device")) {
            asked.push_back(call.what);
            EXPECT_EQ(call.thread, ::GetCurrentThreadId()) << call.what;
            EXPECT_EQ(call.error_mode, DRIVE_QUERY_ERROR_MODE) << call.what;
        }
    }
    // Exactly G's type and volume queries, in that order, with no connection query.
    EXPECT_EQ(asked, (std::vector<std::string>{"type G", "volume G"}));
}

}  // namespace
}  // namespace drivlet
