// The Windows drive platform: every present drive asked on a helper thread of
// its own, all within one budget counted from the drive mask's reading.
#include "drives/windows/drive_platform_windows.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "drives/drive_type.hpp"
#include "drives/wide_text.hpp"
#include "drives/windows/dos_device_windows.hpp"
#include "drives/windows/helper_threads_windows.hpp"

namespace drivlet {
namespace {

using Clock = std::chrono::steady_clock;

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
    Helper,   // on a thread of its own, within the budget
    InLine,   // no thread to be had, but a local volume answers at once
    Refused,  // no thread to be had, and nothing would bound the wait
};

class Win32Platform final : public DrivePlatform {
  public:
    Win32Platform(const Win32Calls& calls, std::chrono::milliseconds budget)
        : calls_(calls), budget_(budget) {}

    ~Win32Platform() override {
        cancel_abandoned();
        close_threads();
    }
    Win32Platform(const Win32Platform&) = delete;
    Win32Platform& operator=(const Win32Platform&) = delete;

    // Every present drive's queries start here, at once.
    std::uint32_t GetLogicalDrives() override {
        cancel_abandoned();
        close_threads();
        const std::uint32_t mask = calls_.logical_drives();
        board_ = std::make_shared<Board>(calls_);
        deadline_ = Clock::now() + budget_;
        gave_up_ = false;
        asking_ = {};
        // What a drive is shown with when it does not answer is read before any
        // query is in flight: some systems hold the DOS devices up behind one.
        for (std::size_t i = 0; i < asking_.size(); ++i) {
            if ((mask & (std::uint32_t{1} << i)) != 0) {
                kinds_[i] = device_kind(i);
            }
        }
        for (std::size_t i = 0; i < asking_.size(); ++i) {
            if ((mask & (std::uint32_t{1} << i)) != 0) {
                start(i);
            }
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
            give_up();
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
                // No helper shares this drive's answer.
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
            give_up();
            return 0;
        }
        return hand_over(board_->drives[index], volume_name, volume_name_size, serial,
                         max_component_length, flags, file_system_name, file_system_name_size);
    }

  private:
    void start(std::size_t index) {
        DriveAnswer& drive = board_->drives[index];
        drive.root = {static_cast<char16_t>(u'A' + index), u':', u'\\', u'\0'};
        auto helper = std::make_unique<HelperStart>(HelperStart{board_, index});
        const HANDLE thread =
            calls_.create_thread(nullptr, 0, answer_drive, helper.get(), 0, nullptr);
        if (thread != nullptr) {
            helper.release();
            threads_[index] = thread;
            asking_[index] = Asking::Helper;
        } else {
            asking_[index] =
                kinds_[index] == DosDeviceKind::LocalVolume ? Asking::InLine : Asking::Refused;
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
                std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now());
            if (left.count() <= 0) {
                return false;
            }
            ::SleepConditionVariableSRW(&board_->changed, &board_->lock,
                                        static_cast<DWORD>(left.count()), 0);
        }
        return true;
    }

    // At the deadline every helper still at work is told to start nothing new.
    // Nothing here may ask the system for anything: under Wine one thread
    // serves every process's calls, and it may be the one waiting for the
    // drive.
    void give_up() {
        if (std::exchange(gave_up_, true)) {
            return;
        }
        const ExclusiveLock hold(board_->lock);
        for (std::size_t i = 0; i < threads_.size(); ++i) {
            DriveAnswer& drive = board_->drives[i];
            if (threads_[i] != nullptr && !drive.volume_done) {
                drive.abandoned = true;
            }
        }
    }

    // Once the walk is done, the pending I/O of every abandoned helper is
    // cancelled (a network open is cancellable), on a thread of its own, since
    // a cancel may itself wait until the device lets go; none is waited for.
    void cancel_abandoned() {
        if (board_ == nullptr) {
            return;
        }
        auto stuck = std::make_unique<Cancelling>(Cancelling{calls_.cancel_io, {}});
        {
            const ExclusiveLock hold(board_->lock);
            for (std::size_t i = 0; i < threads_.size(); ++i) {
                const DriveAnswer& drive = board_->drives[i];
                if (threads_[i] != nullptr && drive.abandoned && !drive.volume_done) {
                    stuck->threads.push_back(std::exchange(threads_[i], nullptr));
                }
            }
        }
        if (stuck->threads.empty()) {
            return;
        }
        const HANDLE canceller =
            calls_.create_thread(nullptr, 0, cancel_helpers, stuck.get(), 0, nullptr);
        if (canceller != nullptr) {
            stuck.release();
            ::CloseHandle(canceller);
        } else {
            cancel_helpers(stuck.release());
        }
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
        const char16_t letter = root_path[0];
        return letter >= u'A' && letter <= u'Z' ? static_cast<std::size_t>(letter - u'A') : 26;
    }

    void close_threads() {
        for (HANDLE& thread : threads_) {
            if (thread != nullptr) {
                ::CloseHandle(thread);
                thread = nullptr;
            }
        }
    }

    Win32Calls calls_;
    std::chrono::milliseconds budget_;
    std::shared_ptr<Board> board_;
    Clock::time_point deadline_;
    bool gave_up_ = false;
    std::array<Asking, 26> asking_{};
    std::array<DosDeviceKind, 26> kinds_{};
    std::array<HANDLE, 26> threads_{};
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
