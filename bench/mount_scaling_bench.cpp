// How the Linux platform's cost grows with the size of the mount table: a
// container host or a cluster node can carry thousands of mounts, and an HPC
// node thousands of file systems named by udev links or device-mapper names.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "app/run.hpp"
#include "drives/linux/drive_platform_linux.hpp"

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

// The whole run on the mount table below root, median of some runs, in ms.
double run_ms(const fs::path& root, int runs) {
    const std::vector<std::string> arguments = {"drivlet", "-nc"};
    std::vector<double> samples;
    for (int run = 0; run < runs; ++run) {
        drivlet::OutputStream discard(
            [](std::string_view) -> std::optional<std::string> { return std::nullopt; });
        const auto start = Clock::now();
        const auto platform = drivlet::make_mounts_platform(root, answered_stat);
        drivlet::run_with(arguments, *platform, discard);
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return median_ms(samples);
}

constexpr std::size_t MANY_MOUNTS = 20000;
constexpr double MANY_MOUNTS_LIMIT_MS = 500.0;

// A root and MANY_MOUNTS btrfs file systems, each named by its source: every
// one needs its device looked up by name.
std::string named_sources(const std::string& prefix, std::size_t names) {
    std::string table = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
    for (std::size_t i = 0; i < MANY_MOUNTS; ++i) {
        const std::string id = std::to_string(i + 2);
        table += id + " 1 0:" + id + " / /data/v" + id + " rw - btrfs " + prefix + "n" +
                 std::to_string(i % names) + " rw\n";
    }
    return table;
}

// 20,000 mounts named by 5,000 udev links, then by 200 device-mapper names:
// each lookup must not read the folder again.
bool many_named_sources(const fs::path& root) {
    constexpr std::size_t LINKS = 5000;
    constexpr std::size_t MAPPED = 200;
    for (std::size_t i = 0; i < LINKS; ++i) {
        const std::string number = std::to_string(i);
        fs::create_symlink(fs::path("../../sdz") += number,
                           root / "dev/disk/by-label" / (fs::path("n") += number));
    }
    for (std::size_t i = 0; i < MAPPED; ++i) {
        const std::string name = "dm-" + std::to_string(i);
        fs::create_directories(root / "sys/devices/virtual/block" / name / "dm");
        std::ofstream(root / "sys/devices/virtual/block" / name / "dm/name") << "n" << i << "\n";
        fs::create_symlink("../../devices/virtual/block/" + name, root / "sys/class/block" / name);
    }
    std::printf("\n| 20,000 mounts named by | median of 5 runs (ms) |\n|---|---:|\n");
    bool fast = true;
    for (const auto& [what, prefix, names] :
         {std::tuple{"5,000 udev links (/dev/disk/by-label)", "/dev/disk/by-label/", LINKS},
          std::tuple{"200 device-mapper names (/dev/mapper)", "/dev/mapper/", MAPPED}}) {
        std::ofstream(root / "proc/self/mountinfo") << named_sources(prefix, names);
        const double ms = run_ms(root, 5);
        fast = fast && ms < MANY_MOUNTS_LIMIT_MS;
        std::printf("| %s | %.1f |\n", what, ms);
    }
    std::printf("\n20,000 mounts named by their sources: %s\n",
                fast ? "each under 500 ms" : "OVER 500 ms");
    return fast;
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
    fs::create_directories(root / "sys/class/block");

    std::vector<std::pair<std::size_t, double>> results;
    std::printf("| mount lines | median of 21 runs (ms) | per line (us) |\n|---:|---:|---:|\n");
    for (const std::size_t lines : {100u, 1000u, 10000u}) {
        std::ofstream(root / "proc/self/mountinfo") << mount_table(lines);
        const double ms = run_ms(root, 21);
        results.emplace_back(lines, ms);
        std::printf("| %zu | %.3f | %.3f |\n", lines, ms, ms * 1000.0 / static_cast<double>(lines));
    }

    // n log n from 1,000 to 10,000 lines allows a factor of 13.3; half as
    // much again absorbs timer noise on a small table.
    const double growth = results[2].second / results[1].second;
    const double allowed = 1.5 * 10.0 * std::log(10000.0) / std::log(1000.0);
    const bool fast = results[2].second < 20.0;
    std::printf("\ngrowth 1,000 -> 10,000 lines: x%.1f (n log n allows x%.1f); 10,000 lines: %s\n",
                growth, allowed, fast ? "under 20 ms" : "OVER 20 ms");
    const bool named_fast = many_named_sources(root);
    fs::remove_all(root);
    return growth <= allowed && fast && named_fast ? 0 : 1;
}
