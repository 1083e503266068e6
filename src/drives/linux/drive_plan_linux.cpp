// The Linux choice of drives as pure steps: file systems, the plan, the letters.
#include "drives/linux/drive_plan_linux.hpp"

#include <algorithm>
#include <string_view>
#include <tuple>
#include <utility>

#include "drives/linux/mount_names_linux.hpp"
#include "drives/linux/mount_rules_linux.hpp"

namespace drivlet {
namespace {

// The visible mounts by mount point: a mount hidden by a later mount on the
// same mount point is gone.
std::vector<std::size_t> visible_by_point(const std::vector<MountEntry>& mounts) {
    std::vector<std::size_t> by_point(mounts.size());
    for (std::size_t i = 0; i < by_point.size(); ++i) {
        by_point[i] = i;
    }
    std::sort(by_point.begin(), by_point.end(), [&mounts](std::size_t a, std::size_t b) {
        const int order = mounts[a].mount_point.compare(mounts[b].mount_point);
        return order < 0 || (order == 0 && a < b);
    });
    const auto hidden = [&](std::size_t k) {
        return k + 1 < by_point.size() &&
               mounts[by_point[k + 1]].mount_point == mounts[by_point[k]].mount_point;
    };
    std::size_t kept = 0;
    for (std::size_t k = 0; k < by_point.size(); ++k) {
        if (!hidden(k)) {
            by_point[kept++] = by_point[k];
        }
    }
    by_point.resize(kept);
    return by_point;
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

// What lies at or above a path, the root aside: the innermost mount that may
// hang, whose helper process asks it, and whether a helper there may outlast
// SIGKILL.
struct Above {
    std::optional<std::size_t> hanging;
    bool outlasts_kill = false;
};

// What lies at or above a path, among the visible mounts by mount point:
// only the folders on the path are looked up, and only theirs are judged, so
// a table of thousands costs a call no more than its path's length.
Above above(const std::vector<MountEntry>& mounts, const std::vector<std::size_t>& by_point,
            std::string_view path) {
    Above found;
    for (std::size_t end = path.size(); end != std::string_view::npos && end > 1;
         end = path.rfind('/', end - 1)) {
        const std::string_view folder = path.substr(0, end);
        const auto at =
            std::lower_bound(by_point.begin(), by_point.end(), folder,
                             [&mounts](std::size_t mount, std::string_view value) {
                                 return std::string_view(mounts[mount].mount_point) < value;
                             });
        if (at == by_point.end() || mounts[*at].mount_point != folder || !may_hang(mounts[*at])) {
            continue;
        }
        found.hanging = found.hanging.value_or(*at);
        found.outlasts_kill = found.outlasts_kill || may_outlast_kill(mounts[*at]);
    }
    return found;
}

}  // namespace

std::span<const std::size_t> FileSystems::of(std::size_t file_system) const {
    const std::size_t begin = file_system == 0 ? 0 : ends[file_system - 1];
    return std::span<const std::size_t>(mounts).subspan(begin, ends[file_system] - begin);
}

std::size_t FileSystems::of_mount(std::size_t mount) const {
    // Asked only of the few mounts that hold the root's layers and images.
    const auto at = std::find(mounts.begin(), mounts.end(), mount);
    if (at == mounts.end()) {
        return NONE;
    }
    return static_cast<std::size_t>(
        std::upper_bound(ends.begin(), ends.end(), static_cast<std::size_t>(at - mounts.begin())) -
        ends.begin());
}

bool FileSystems::is_root_layer(std::size_t file_system) const {
    return std::binary_search(root_layers.begin(), root_layers.end(), file_system);
}

std::span<const std::size_t> FileSystems::may_stand_at(std::size_t file_system) const {
    const std::size_t begin = file_system == 0 ? 0 : standing_ends[file_system - 1];
    return std::span<const std::size_t>(standing).subspan(begin,
                                                          standing_ends[file_system] - begin);
}

FileSystems group_file_systems(const std::vector<MountEntry>& mounts, const SystemLayout& layout) {
    FileSystems file_systems;
    file_systems.by_point = visible_by_point(mounts);
    std::vector<MountOrder> order;
    order.reserve(file_systems.by_point.size());
    for (const std::size_t i : file_systems.by_point) {
        order.push_back(order_of(mounts[i], i, layout));
    }
    // Sorted by their places in the order, which are cheaper to move than
    // the order's records.
    std::vector<const MountOrder*> sorted(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        sorted[k] = &order[k];
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const MountOrder* a, const MountOrder* b) { return a->key() < b->key(); });
    file_systems.mounts.reserve(order.size());
    file_systems.standing.reserve(order.size());
    file_systems.ends.reserve(order.size());
    file_systems.standing_ends.reserve(order.size());
    for (std::size_t start = 0; start < sorted.size();) {
        std::size_t end = start + 1;
        while (end < sorted.size() && sorted[end]->file_system() == sorted[start]->file_system()) {
            ++end;
        }
        const std::size_t k = file_systems.size();
        const bool has_own_root = !sorted[start]->bound_folder;
        for (std::size_t at = start; at < end; ++at) {
            const MountOrder& mount = *sorted[at];
            file_systems.mounts.push_back(mount.index);
            // Only the mounts of its own root stand for a file system that
            // has any; the system's places may hold every one of them.
            if (mount.place == Place::OPEN && !(has_own_root && mount.bound_folder)) {
                file_systems.standing.push_back(mount.index);
            }
        }
        file_systems.ends.push_back(file_systems.mounts.size());
        file_systems.standing_ends.push_back(file_systems.standing.size());
        if (!sorted[start]->away_from_root) {
            file_systems.root = k;
        }
        start = end;
    }
    for (const std::size_t mount : layout.root_layers) {
        const std::size_t k = file_systems.of_mount(mount);
        if (k != FileSystems::NONE && k != file_systems.root) {
            file_systems.root_layers.push_back(k);
        }
    }
    std::sort(file_systems.root_layers.begin(), file_systems.root_layers.end());
    return file_systems;
}

std::optional<std::size_t> file_system_holding(const std::vector<MountEntry>& mounts,
                                               const FileSystems& file_systems,
                                               std::string_view path) {
    std::optional<std::size_t> holding;
    std::size_t longest = 0;
    for (std::size_t k = 0; k < file_systems.size(); ++k) {
        for (const std::size_t mount : file_systems.of(k)) {
            const std::string& point = mounts[mount].mount_point;
            if (mounts[mount].own_root && is_at_or_under(path, point) &&
                (!holding || point.size() > longest)) {
                holding = k;
                longest = point.size();
            }
        }
    }
    return holding;
}

DrivePlan plan_drives(const std::vector<MountEntry>& mounts, const SystemLayout& layout,
                      const FileSystems& file_systems, const std::vector<FileSystemFacts>& facts) {
    DrivePlan plan;
    plan.drives.reserve(file_systems.size());
    plan.calls.reserve(file_systems.size() * 2);
    const auto call = [&](CallKind kind, std::size_t mount) {
        const Above found = above(mounts, file_systems.by_point, mounts[mount].mount_point);
        // A volume query asks the mount's own file system, the root's too.
        const bool asks_itself = kind == CallKind::VOLUME_QUERY && may_hang(mounts[mount]);
        plan.calls.push_back({.kind = kind,
                              .mount = mount,
                              .beneath = asks_itself ? mount : found.hanging,
                              .outlasts_kill = found.outlasts_kill});
        return plan.calls.size() - 1;
    };
    std::vector<std::size_t> shortest(1);
    for (std::size_t k = 0; k < file_systems.size(); ++k) {
        const DeviceFacts& device = facts[k].device;
        std::span<const std::size_t> candidates = file_systems.may_stand_at(k);
        if (facts[k].boot_medium && k != file_systems.root) {
            // Shown once, at its shortest mount point, wherever the live
            // system mounted it.
            const std::span<const std::size_t> all = file_systems.of(k);
            shortest.front() = *std::min_element(all.begin(), all.end(), [&](auto a, auto b) {
                return std::pair(mounts[a].mount_point.size(), a) <
                       std::pair(mounts[b].mount_point.size(), b);
            });
            candidates = shortest;
        } else if (candidates.empty() || file_systems.is_root_layer(k)) {
            continue;
        }
        const MountEntry& first = mounts[candidates.front()];
        const auto kind = kind_of(first, device, layout);
        if (!kind) {
            continue;
        }
        PlannedDrive& drive = plan.drives.emplace_back();
        drive.file_system = k;
        drive.kind = *kind;
        drive.kind_when_unanswered = kind_when_unanswered(first, *kind);
        drive.letter_rank = letter_rank(*kind, first);
        for (const std::size_t mount : candidates) {
            const bool checked = needs_folder_check(mounts[mount], device);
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
            return plan.drives[a.drive].letter_rank < plan.drives[b.drive].letter_rank;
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
