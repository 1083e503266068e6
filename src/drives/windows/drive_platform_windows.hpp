// The Windows drive platform: every present drive asked by a helper thread, within the budget.
#pragma once

#include <windows.h>

#include <chrono>
#include <memory>

#include "drives/drive_platform.hpp"
#include "drives/windows/win32_calls_windows.hpp"

namespace drivlet {

std::unique_ptr<DrivePlatform> make_win32_platform(
    const Win32Calls& calls, std::chrono::milliseconds budget = DRIVE_QUERY_BUDGET);

}  // namespace drivlet
