// How the Linux platform's cost grows with the size of the mount table: a
// container host or a cluster node can carry thousands of mounts.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/run.hpp"
#include "drives/drive_platform_linux.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A table like a busy host's: mostly container layers, bind mounts and
// pseudo file systems, a few real volumes.
std::string mount_table(std::size_t lines) {
    std::string table = "1 0 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n";
    for (std::size_t i = 1; i < lines; ++i) {
        const std::string id = std::to_string(i + 1);
        switch (i % 5) {
            case 0:
                table += id + " 1 0:" + id + " / /var/lib/containers/overlay/" + id +
                         "/merged rw - overlay overlay rw,lowerdir=/l" + id + "\n";
                break;
            case 1:
                table += id + " 1 8:1 /var/lib/kubelet/pods/" + id + " /var/lib/kubelet/pods/" +
                         id + "/volumes rw - ext4 /dev/sda1 rw\n";
                break;
            case 2:
                table += id + " 1 0:" + id + " / /run/netns/ns" + id + " rw - nsfs nsfs rw\n";
                break;
            case 3:
                table += id + " 1 0:" + id + " / /var/lib/kubelet/pods/" + id +
                         "/volumes/secret rw - tmpfs tmpfs rw\n";
                break;
            default:
                table += id + " 1 0:" + id + " / /sys/fs/cgroup/slice" + id +
                         " rw - cgroup2 cgroup2 rw\n";
        }
    }
    return table;
}

int answered_stat(const char*, struct statvfs* status) {
    *status = {};
    status->f_namemax = 255;
    return 0;
}

double median_ms(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

}  // namespace

int main() {
    std::string pattern = (fs::temp_directory_path() / "drivlet-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return 1;
    }
    const fs::path root = pattern;
    fs::create_directories(root / "proc/self");
    fs::create_directories(root / "dev/disk/by-label");
    fs::create_symlink("../../sda1", root / "dev/disk/by-label/System");

    const std::vector<std::string> arguments = {"drivlet", "-nc"};
    std::vector<std::pair<std::size_t, double>> results;
    std::printf("| mount lines | median of 21 runs (ms) | per line (us) |\n|---:|---:|---:|\n");
    for (const std::size_t lines : {100u, 1000u, 10000u}) {
        std::ofstream(root / "proc/self/mountinfo") << mount_table(lines);
        std::vector<double> samples;
        for (int run = 0; run < 21; ++run) {
            drivlet::OutputStream discard(
                [](std::string_view) -> std::optional<std::string> { return std::nullopt; });
            const auto start = Clock::now();
            const auto platform = drivlet::make_mounts_platform(root, answered_stat);
            drivlet::run_with(arguments, *platform, discard);
            samples.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        const double ms = median_ms(samples);
        results.emplace_back(lines, ms);
        std::printf("| %zu | %.3f | %.3f |\n", lines, ms, ms * 1000.0 / static_cast<double>(lines));
    }
    fs::remove_all(root);

    // n log n from 1,000 to 10,000 lines allows a factor of 13.3; half as
    // much again absorbs timer noise on a small table.
    const double growth = results[2].second / results[1].second;
    const double allowed = 1.5 * 10.0 * std::log(10000.0) / std::log(1000.0);
    const bool fast = results[2].second < 20.0;
    std::printf("\ngrowth 1,000 -> 10,000 lines: x%.1f (n log n allows x%.1f); 10,000 lines: %s\n",
                growth, allowed, fast ? "under 20 ms" : "OVER 20 ms");
    return growth <= allowed && fast ? 0 : 1;
}
