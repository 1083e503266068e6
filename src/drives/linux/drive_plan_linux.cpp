// The Linux choice of drives as pure steps: the file systems of a mount table, the plan, the
// letters.
#include "drives/linux/drive_plan_linux.hpp"

#include <algorithm>
#include <string_view>
#include <tuple>
#include <utility>

#include "drives/linux/mount_rules_linux.hpp"

namespace drivlet {
namespace {

// Mounts hidden by a later mount on the same mount point are gone.
std::vector<bool> visible_mounts(const std::vector<MountEntry>& mounts) {
    std::vector<std::size_t> by_point(mounts.size());
    for (std::size_t i = 0; i < by_point.size(); ++i) {
        by_point[i] = i;
    }
    std::sort(by_point.begin(), by_point.end(), [&mounts](std::size_t a, std::size_t b) {
        const int order = mounts[a].mount_point.compare(mounts[b].mount_point);
        return order < 0 || (order == 0 && a < b);
    });
    std::vector<bool> visible(mounts.size(), false);
    for (std::size_t k = 0; k < by_point.size(); ++k) {
        visible[by_point[k]] = k + 1 == by_point.size() || mounts[by_point[k + 1]].mount_point !=
                                                               mounts[by_point[k]].mount_point;
    }
    return visible;
}

// Where a mount stands among all: mounts of one file system share the first
// fields (its device number, or its pool for ZFS datasets; a mount without a
// known number is one of its own), and within a file system "/" comes first,
// then the mounts of its own root, then the others, each shortest first and
// the earlier line on a tie. A private view of its own root counts as one
// more bound folder.
struct MountOrder {
    bool pooled = false;
    std::string_view pool;
    std::size_t unnumbered = 0;
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    bool away_from_root = false;
    bool bound_folder = false;
    std::size_t length = 0;
    std::size_t index = 0;
    Place place = Place::OPEN;

    auto file_system() const { return std::tie(pooled, pool, unnumbered, major, minor); }
    auto key() const {
        return std::tie(pooled, pool, unnumbered, major, minor, away_from_root, bound_folder,
                        length, index);
    }
};

MountOrder order_of(const MountEntry& mount, std::size_t index, const SystemLayout& layout) {
    MountOrder order;
    order.pooled = mount.file_system == "zfs";
    if (order.pooled) {
        order.pool = zfs_pool(mount);
    } else if (!mount.device_known) {
        order.unnumbered = index + 1;
    } else {
        order.major = mount.major;
        order.minor = mount.minor;
    }
    order.away_from_root = !mount.is_root();
    order.place = place_of(mount, layout);
    order.bound_folder = !mount.own_root || order.place == Place::PRIVATE_VIEW;
    order.length = mount.mount_point.size();
    order.index = index;
    return order;
}

// What lies at or above a path: the innermost mount that may hang, whose
// helper process asks it, and whether a helper there may outlast SIGKILL.
struct Above {
    std::optional<std::size_t> hanging;
    bool outlasts_kill = false;
};

// The mounts that may hang, but "/", by mount point: a path at or under one
// of them may hang too, and is asked by that mount's helper process.
class HangingMounts {
  public:
    explicit HangingMounts(const std::vector<MountEntry>& mounts) {
        for (std::size_t i = 0; i < mounts.size(); ++i) {
            if (!mounts[i].is_root() && may_hang(mounts[i])) {
                points_.push_back({mounts[i].mount_point, i, may_outlast_kill(mounts[i])});
            }
        }
        std::sort(points_.begin(), points_.end(), [](const Point& a, const Point& b) {
            return std::tie(a.path, a.mount) < std::tie(b.path, b.mount);
        });
    }

    // Of several mounts on one mount point, the last mounted counts: it is
    // the one a path reaches.
    Above above(std::string_view path) const {
        Above found;
        if (points_.empty()) {
            return found;
        }
        for (std::size_t end = path.size(); end != std::string_view::npos && end > 1;
             end = path.rfind('/', end - 1)) {
            const std::string_view folder = path.substr(0, end);
            const auto after = std::upper_bound(
                points_.begin(), points_.end(), folder,
                [](std::string_view value, const Point& point) { return value < point.path; });
            if (after != points_.begin() && std::prev(after)->path == folder) {
                found.hanging = found.hanging.value_or(std::prev(after)->mount);
                found.outlasts_kill = found.outlasts_kill || std::prev(after)->outlasts_kill;
            }
        }
        return found;
    }

  private:
    struct Point {
        std::string_view path;
        std::size_t mount = 0;
        bool outlasts_kill = false;
    };
    std::vector<Point> points_;
};

}  // namespace

std::span<const std::size_t> FileSystems::of(std::size_t file_system) const {
    const std::size_t begin = file_system == 0 ? 0 : ends[file_system - 1];
    return std::span<const std::size_t>(mounts).subspan(begin, ends[file_system] - begin);
}

FileSystems group_file_systems(const std::vector<MountEntry>& mounts, const SystemLayout& layout) {
    const std::vector<bool> visible = visible_mounts(mounts);
    std::vector<MountOrder> order;
    order.reserve(mounts.size());
    for (std::size_t i = 0; i < mounts.size(); ++i) {
        if (visible[i]) {
            order.push_back(order_of(mounts[i], i, layout));
        }
    }
    std::sort(order.begin(), order.end(),
              [](const MountOrder& a, const MountOrder& b) { return a.key() < b.key(); });
    FileSystems file_systems;
    for (std::size_t start = 0; start < order.size();) {
        std::size_t end = start + 1;
        while (end < order.size() && order[end].file_system() == order[start].file_system()) {
            ++end;
        }
        const bool has_own_root = !order[start].bound_folder;
        const std::size_t before = file_systems.mounts.size();
        for (std::size_t k = start; k < end; ++k) {
            if (has_own_root && order[k].bound_folder) {
                break;
            }
            if (order[k].place == Place::OPEN) {
                file_systems.mounts.push_back(order[k].index);
            }
        }
        if (file_systems.mounts.size() > before) {
            file_systems.ends.push_back(file_systems.mounts.size());
        }
        start = end;
    }
    return file_systems;
}

DrivePlan plan_drives(const std::vector<MountEntry>& mounts, const SystemLayout& layout,
                      const FileSystems& file_systems, const std::vector<DeviceFacts>& facts) {
    const HangingMounts hanging(mounts);
    DrivePlan plan;
    plan.drives.reserve(file_systems.size());
    const auto call = [&](CallKind kind, std::size_t mount) {
        const Above above = hanging.above(mounts[mount].mount_point);
        // A volume query asks the mount's own file system, the root's too.
        const bool asks_itself = kind == CallKind::VOLUME_QUERY && may_hang(mounts[mount]);
        plan.calls.push_back({.kind = kind,
                              .mount = mount,
                              .beneath = asks_itself ? mount : above.hanging,
                              .outlasts_kill = above.outlasts_kill});
        return plan.calls.size() - 1;
    };
    for (std::size_t k = 0; k < file_systems.size(); ++k) {
        const std::span<const std::size_t> candidates = file_systems.of(k);
        const MountEntry& first = mounts[candidates.front()];
        const auto kind = kind_of(first, facts[k], layout);
        if (!kind) {
            continue;
        }
        PlannedDrive& drive = plan.drives.emplace_back();
        drive.file_system = k;
        drive.kind = *kind;
        drive.kind_when_unanswered = kind_when_unanswered(first, *kind);
        for (const std::size_t mount : candidates) {
            const bool checked = needs_folder_check(mounts[mount], facts[k]);
            Standing& standing = drive.at.emplace_back();
            standing.mount = mount;
            if (checked) {
                standing.folder_check = call(CallKind::FOLDER_CHECK, mount);
            }
            standing.volume_query = call(CallKind::VOLUME_QUERY, mount);
            if (!checked) {
                break;
            }
        }
    }
    return plan;
}

DriveLetters letter_drives(const std::vector<MountEntry>& mounts, const DrivePlan& plan,
                           const std::vector<bool>& single_file) {
    // Each drive at its first standing that is a folder, or none.
    std::vector<Lettered> standing;
    standing.reserve(plan.drives.size());
    for (std::size_t d = 0; d < plan.drives.size(); ++d) {
        const std::vector<Standing>& at = plan.drives[d].at;
        const auto folder = std::find_if(at.begin(), at.end(), [&](const Standing& place) {
            return !place.folder_check || *place.folder_check >= single_file.size() ||
                   !single_file[*place.folder_check];
        });
        if (folder != at.end()) {
            standing.push_back({d, static_cast<std::size_t>(folder - at.begin())});
        }
    }
    const auto point = [&](const Lettered& drive) -> const std::string& {
        return mounts[plan.drives[drive.drive].at[drive.standing].mount].mount_point;
    };
    DriveLetters letters;
    std::vector<Lettered> rest;
    rest.reserve(standing.size());
    for (const Lettered& drive : standing) {
        if (point(drive) == "/" && !letters['C' - 'A']) {
            letters['C' - 'A'] = drive;
        } else {
            rest.push_back(drive);
        }
    }
    const auto by_point = [&](const Lettered& a, const Lettered& b) { return point(a) < point(b); };
    std::sort(rest.begin(), rest.end(), by_point);
    constexpr std::size_t FREE_LETTERS = 'Z' - 'D' + 1;
    if (rest.size() > FREE_LETTERS) {
        std::stable_sort(rest.begin(), rest.end(), [&](const Lettered& a, const Lettered& b) {
            return letter_rank(plan.drives[a.drive].kind) < letter_rank(plan.drives[b.drive].kind);
        });
        rest.resize(FREE_LETTERS);
        std::sort(rest.begin(), rest.end(), by_point);
    }
    for (std::size_t k = 0; k < rest.size(); ++k) {
        letters['D' - 'A' + k] = rest[k];
    }
    return letters;
}

}  // namespace drivlet
