#include <gtest/gtest.h>

#include "drives/drive_platform_windows.hpp"
#include "drives/drive_walk.hpp"

namespace drivlet {
namespace {

// What the made-up volume query saw of the thread's error mode.
UINT mode_during_query = 0;

BOOL WINAPI query_reading_error_mode(LPCWSTR, LPWSTR, DWORD, LPDWORD, LPDWORD, LPDWORD, LPWSTR,
                                     DWORD) {
    mode_during_query = ::GetThreadErrorMode();
    // An empty floppy or card reader: the query fails.
    ::SetLastError(ERROR_NOT_READY);
    return FALSE;
}

TEST(Win32Platform, VolumeQueryRunsWithoutSystemDialogsAndRestoresTheMode) {
    for (const UINT before : {UINT{0}, UINT{SEM_NOGPFAULTERRORBOX}}) {
        ASSERT_TRUE(::SetThreadErrorMode(before, nullptr));
        mode_during_query = 0;
        const auto platform = make_win32_platform(query_reading_error_mode);
        EXPECT_EQ(query_volume(*platform, u"A:\\"), std::nullopt);
        EXPECT_EQ(mode_during_query, VOLUME_QUERY_ERROR_MODE);
        EXPECT_EQ(::GetThreadErrorMode(), before);
    }
    ::SetThreadErrorMode(0, nullptr);
}

}  // namespace
}  // namespace drivlet
