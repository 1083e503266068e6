// The Windows drive platform: every present drive asked by helper threads that
// all exist before the first drive is asked, within one budget counted from the
// drive mask's reading.
#include "drives/windows/drive_platform_windows.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "drives/drive_type.hpp"
#include "drives/wide_text.hpp"
#include "drives/windows/dos_device_windows.hpp"
#include "drives/windows/helper_threads_windows.hpp"

namespace drivlet {
namespace {

// Sets the thread's error mode for its lifetime and puts the previous one back.
class ScopedThreadErrorMode {
  public:
    explicit ScopedThreadErrorMode(UINT mode) {
        if (!::SetThreadErrorMode(mode, &previous_)) {
            previous_ = static_cast<DWORD>(mode);
        }
    }
    ~ScopedThreadErrorMode() { ::SetThreadErrorMode(previous_, nullptr); }
    ScopedThreadErrorMode(const ScopedThreadErrorMode&) = delete;
    ScopedThreadErrorMode& operator=(const ScopedThreadErrorMode&) = delete;

  private:
    DWORD previous_ = 0;
};

enum class Asking : std::uint8_t {
    NotPresent,
    Helper,   // by the helper threads, within the budget
    InLine,   // no thread to be had, but Windows runs from it: it answers
    Refused,  // no thread to be had, and nothing would bound the wait
};

class Win32Platform final : public DrivePlatform {
  public:
    Win32Platform(const Win32Calls& calls, std::chrono::milliseconds budget)
        : calls_(calls), budget_(budget) {}

    ~Win32Platform() override { end_walk(); }
    Win32Platform(const Win32Platform&) = delete;
    Win32Platform& operator=(const Win32Platform&) = delete;

    // Every present drive's queries start here, at once.
    std::uint32_t GetLogicalDrives() override {
        end_walk();
        const std::uint32_t mask = calls_.logical_drives();
        board_ = std::make_shared<Board>(calls_, Clock::now() + budget_);
        asking_ = {};
        // What a drive is shown with when it does not answer is read before any
        // query is in flight: some systems hold the DOS devices up behind one.
        for (std::size_t i = 0; i < asking_.size(); ++i) {
            if ((mask & (std::uint32_t{1} << i)) != 0) {
                kinds_[i] = device_kind(i);
                DriveAnswer& drive = board_->drives[i];
                drive.root = {static_cast<char16_t>(u'A' + i), u':', u'\\', u'\0'};
                board_->queue[board_->queued++] = static_cast<std::uint8_t>(i);
                asking_[i] = Asking::Helper;
            }
        }
        if (board_->queued > 0 && start_helpers() == 0) {
            ask_without_threads();
        }
        return mask;
    }

    std::uint32_t GetDriveTypeW(const char16_t* root_path) override {
        const std::size_t index = index_of(root_path);
        switch (index < asking_.size() ? asking_[index] : Asking::NotPresent) {
            case Asking::NotPresent:
                return DRIVE_NO_ROOT_DIR;
            case Asking::InLine: {
                const ScopedThreadErrorMode quiet(DRIVE_QUERY_ERROR_MODE);
                return calls_.drive_type(wide(root_path));
            }
            case Asking::Refused:
                return type_without_asking(kinds_[index]);
            case Asking::Helper:
                break;
        }
        if (!answered(index, &DriveAnswer::type_done)) {
            return type_without_asking(kinds_[index]);
        }
        return board_->drives[index].type_code;
    }

    int GetVolumeInformationW(const char16_t* root_path, char16_t* volume_name,
                              std::uint32_t volume_name_size, std::uint32_t* serial,
                              std::uint32_t* max_component_length, std::uint32_t* flags,
                              char16_t* file_system_name,
                              std::uint32_t file_system_name_size) override {
        const std::size_t index = index_of(root_path);
        switch (index < asking_.size() ? asking_[index] : Asking::NotPresent) {
            case Asking::NotPresent:
            case Asking::Refused:
                return 0;
            case Asking::InLine: {
                // No helper thread shares this drive's answer.
                DriveAnswer& answer = board_->drives[index];
                {
                    const ScopedThreadErrorMode quiet(DRIVE_QUERY_ERROR_MODE);
                    answer.volume_found = ask_volume(calls_, answer);
                }
                return hand_over(answer, volume_name, volume_name_size, serial,
                                 max_component_length, flags, file_system_name,
                                 file_system_name_size);
            }
            case Asking::Helper:
                break;
        }
        if (!answered(index, &DriveAnswer::volume_done)) {
            return 0;
        }
        return hand_over(board_->drives[index], volume_name, volume_name_size, serial,
                         max_component_length, flags, file_system_name, file_system_name_size);
    }

  private:
    // Creates a helper thread for every drive to ask, as many as can be had,
    // and the canceller, then waits until every helper is at the gate and
    // opens it: no drive is asked while a thread is still being made, since
    // under Wine the making waits behind any drive that is being asked. If
    // that takes past the deadline, the helpers ask nothing. Returns the
    // number of helper threads.
    std::size_t start_helpers() {
        Board& board = *board_;
        std::size_t created = 0;
        while (created < board.queued) {
            const HANDLE thread = start_thread(serve_drives, created);
            if (thread == nullptr) {
                break;
            }
            board.helpers[created++].thread = thread;
        }
        {
            const ExclusiveLock hold(board.lock);
            board.helper_count = created;
        }
        if (created == 0) {
            return 0;
        }
        // Without a canceller, a stuck helper thread is left to the end of the
        // process.
        canceller_ = start_thread(cancel_stuck_helpers, 0);
        const ExclusiveLock hold(board.lock);
        while (!std::all_of(board.helpers.begin(), board.helpers.begin() + created,
                            [](const HelperSlot& helper) { return helper.at_gate; })) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(board.deadline - Clock::now());
            if (left.count() <= 0) {
                break;
            }
            ::SleepConditionVariableSRW(&board.changed, &board.lock,
                                        static_cast<DWORD>(left.count()), 0);
        }
        board.gate_open = true;
        ::WakeAllConditionVariable(&board.changed);
        return created;
    }

    HANDLE start_thread(LPTHREAD_START_ROUTINE routine, std::size_t slot) {
        auto start = std::make_unique<BoardThreadStart>(BoardThreadStart{board_, slot});
        const HANDLE thread = calls_.create_thread(nullptr, 0, routine, start.get(), 0, nullptr);
        if (thread != nullptr) {
            start.release();
        }
        return thread;
    }

    // With no thread at all, nothing could bound a drive's wait: only the drive
    // Windows runs from is asked, in line, since it answers or nothing would
    // run; every other drive is shown with what is known without asking it.
    void ask_without_threads() {
        std::array<char16_t, MAX_PATH + 1> windows{};
        const UINT length = calls_.windows_directory(wide(windows.data()), MAX_PATH);
        const std::size_t system = length > 1 && length <= MAX_PATH && windows[1] == u':'
                                       ? index_of(windows.data())
                                       : asking_.size();
        for (std::size_t i = 0; i < asking_.size(); ++i) {
            if (asking_[i] == Asking::Helper) {
                asking_[i] = i == system ? Asking::InLine : Asking::Refused;
            }
        }
    }

    DosDeviceKind device_kind(std::size_t index) const {
        const std::array<char16_t, 3> device = {static_cast<char16_t>(u'A' + index), u':', u'\0'};
        // A target longer than this names no device the rules know.
        std::array<char16_t, MAX_PATH + 1> target{};
        if (calls_.dos_device(wide(device.data()), wide(target.data()), MAX_PATH) == 0) {
            return DosDeviceKind::Other;
        }
        return dos_device_kind(std::u16string_view(target.data()));
    }

    // Waits for one stage of a drive's answer until what is left of the budget.
    bool answered(std::size_t index, bool DriveAnswer::*done) {
        const ExclusiveLock hold(board_->lock);
        const DriveAnswer& drive = board_->drives[index];
        while (!(drive.*done)) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(board_->deadline - Clock::now());
            if (left.count() <= 0) {
                return false;
            }
            ::SleepConditionVariableSRW(&board_->changed, &board_->lock,
                                        static_cast<DWORD>(left.count()), 0);
        }
        return true;
    }

    // Once the walk is done, the canceller is woken. When no helper thread is
    // still asking a drive, nothing is left for any of them but to end, and
    // they are let end first: the process then ends with no thread of ours
    // starting or ending beside it. Otherwise nothing here waits for them or
    // asks the system for anything, so the walk's end never waits behind a
    // drive.
    void end_walk() {
        if (board_ == nullptr) {
            return;
        }
        std::vector<HANDLE> ending;
        {
            const ExclusiveLock hold(board_->lock);
            board_->walk_over = true;
            ::WakeAllConditionVariable(&board_->changed);
            const auto helpers = std::span(board_->helpers).first(board_->helper_count);
            if (std::none_of(helpers.begin(), helpers.end(),
                             [](const HelperSlot& helper) { return helper.at_work; })) {
                for (const HelperSlot& helper : helpers) {
                    ending.push_back(helper.thread);
                }
                if (canceller_ != nullptr) {
                    ending.push_back(canceller_);
                }
            }
        }
        if (!ending.empty()) {
            ::WaitForMultipleObjects(static_cast<DWORD>(ending.size()), ending.data(), TRUE,
                                     static_cast<DWORD>(budget_.count()));
        }
        if (canceller_ != nullptr) {
            ::CloseHandle(std::exchange(canceller_, nullptr));
        }
        board_.reset();
    }

    static int hand_over(const DriveAnswer& answer, char16_t* volume_name,
                         std::uint32_t volume_name_size, std::uint32_t* serial,
                         std::uint32_t* max_component_length, std::uint32_t* flags,
                         char16_t* file_system_name, std::uint32_t file_system_name_size) {
        if (!answer.volume_found) {
            return 0;
        }
        std::copy_n(answer.volume_name.begin(),
                    std::min<std::size_t>(volume_name_size, NAME_BUFFER_UNITS), volume_name);
        std::copy_n(answer.file_system_name.begin(),
                    std::min<std::size_t>(file_system_name_size, NAME_BUFFER_UNITS),
                    file_system_name);
        *serial = answer.serial;
        *max_component_length = answer.max_component_length;
        *flags = answer.flags;
        return 1;
    }

    static std::size_t index_of(const char16_t* root_path) {
        const char16_t letter = root_path[0] >= u'a' && root_path[0] <= u'z'
                                    ? static_cast<char16_t>(root_path[0] - u'a' + u'A')
                                    : root_path[0];
        return letter >= u'A' && letter <= u'Z' ? static_cast<std::size_t>(letter - u'A') : 26;
    }

    Win32Calls calls_;
    std::chrono::milliseconds budget_;
    std::shared_ptr<Board> board_;
    HANDLE canceller_ = nullptr;
    std::array<Asking, 26> asking_{};
    std::array<DosDeviceKind, 26> kinds_{};
};

}  // namespace

std::unique_ptr<DrivePlatform> make_win32_platform(const Win32Calls& calls,
                                                   std::chrono::milliseconds budget) {
    return std::make_unique<Win32Platform>(calls, budget);
}

std::unique_ptr<DrivePlatform> make_system_platform() {
    return make_win32_platform(system_calls());
}

}  // namespace drivlet
