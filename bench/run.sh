#!/usr/bin/env bash
# Measures drivlet against the tools a user would otherwise reach for, side by
# side in one run on this machine, and writes the table to bench/results.md.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v hyperfine >/dev/null; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "bench needs hyperfine (apt-get install hyperfine)" >&2
        exit 1
    fi
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq hyperfine >/dev/null
fi

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DDRIVLET_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" >/dev/null
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DDRIVLET_TESTS=OFF -DDRIVLET_BENCH=ON >/dev/null
cmake --build build/bench -j "$(nproc)" >/dev/null

drivlet=build/release/drivlet
commands=("$drivlet -nc" "$drivlet -v -nc" "df -T" "findmnt" "lsblk -f" "/bin/true")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Wall time: many runs, no shell in between, in rounds that take the
# commands in turn, so that a slow spell of the machine hits them all alike.
for round in 1 2 3 4 5; do
    for i in "${!commands[@]}"; do
        hyperfine -N --warmup 10 --runs 60 --export-json "$work/$i.$round.json" --output=null \
            --ignore-failure "${commands[$i]}" >/dev/null 2>&1
    done
done

for i in "${!commands[@]}"; do
    cmd=${commands[$i]}
    # Instructions of the whole process: repeatable on a noisy machine.
    valgrind --tool=callgrind --callgrind-out-file="$work/$i.callgrind" $cmd \
        >/dev/null 2>"$work/$i.valgrind" || true
    grep -o 'Collected : [0-9]*' "$work/$i.valgrind" | grep -o '[0-9]*$' >"$work/$i.instructions"
    # Peak resident memory, in KiB.
    /usr/bin/time -f %M -o "$work/$i.rss" $cmd >/dev/null 2>&1 || true
done

# Where the instructions of `drivlet -nc` go, function by function, callees
# included, and how many pointers its start relocates.
callgrind_annotate --inclusive=yes "$work/0.callgrind" >"$work/0.inclusive"
relocations=$(readelf -r "$drivlet" | sed -n 's/^ *\([0-9]*\) offsets$/\1/p')

scaling=$(build/bench/bench/mount_scaling_bench) && scaling_ok=yes || scaling_ok=no

python3 - "$work" "$scaling" "$scaling_ok" "${relocations:-0}" "${commands[@]}" <<'PY' | tee bench/results.md
import json, platform, re, statistics, subprocess, sys, datetime, os
work, scaling, scaling_ok, relocations = sys.argv[1:5]
commands = sys.argv[5:]

# What the C library does before main in a static position-independent
# executable, by the functions callgrind names.
START_UP = [
    ("_dl_relocate_static_pie", "relocating the image to its random address: the packed relative "
     "relocations, then the choice of each optimised string function"),
    ("__tunables_init", "matching every environment variable against the C library's tunables"),
    ("__libc_init_first", "the C library's own set-up, with the static loader's search paths"),
    ("handle_intel.constprop.0", "cache sizes from the processor (Intel)"),
    ("handle_amd.constprop.0", "cache sizes from the processor (AMD)"),
]
rows = []
for i, cmd in enumerate(commands):
    times = [t for r in range(1, 6)
             for t in json.load(open(f"{work}/{i}.{r}.json"))["results"][0]["times"]]
    median = statistics.median(times) * 1000
    spread = statistics.pstdev(times) * 1000
    instructions = int(open(f"{work}/{i}.instructions").read().strip() or 0)
    rss = int(open(f"{work}/{i}.rss").read().strip().splitlines()[-1])
    rows.append((cmd.replace("build/release/", ""), median, spread, instructions, rss))
base = rows[0]
cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "unknown")
print("# Benchmark results\n")
print(f"Run on {datetime.date.today()} by `make bench`: {cpu}, {os.cpu_count()} cores, "
      f"Linux {platform.release()}. Standard output to /dev/null; wall time from hyperfine "
      "(5 rounds taking the commands in turn, 60 runs each after 10 warm-ups), instructions from callgrind, peak memory from /usr/bin/time.\n")
print("| command | wall median (ms) | spread (ms) | x drivlet | instructions | x drivlet | peak memory (KiB) |")
print("|---|---:|---:|---:|---:|---:|---:|")
for cmd, median, spread, instructions, rss in rows:
    print(f"| `{cmd}` | {median:.3f} | {spread:.3f} | {median / base[1]:.2f} | {instructions:,} | "
          f"{instructions / base[3]:.2f} | {rss:,} |")
true_row = rows[-1]
df_row = rows[2]
checks = [
    ("instructions of `drivlet -nc` at most 1.35 times those of `/bin/true`: a static image at a "
     "random address must relocate its pointers at start, which a fixed-address one need not, and "
     "that is worth the address randomisation", base[3] <= 1.35 * true_row[3]),
    ("instructions of `drivlet -nc` at most a quarter of `df -T`'s", base[3] * 4 <= df_row[3]),
    ("wall-time median of `drivlet -nc` no slower than `df -T`", base[1] <= df_row[1]),
    ("peak memory of `drivlet -nc` under 2 MiB", base[4] < 2048),
    ("mount tables: n log n growth, 10,000 lines under 20 ms; 20,000 mounts named by 5,000 udev "
     "links or by 200 device-mapper names, each under 500 ms", scaling_ok == "yes"),
]
print("\n## Targets\n")
for text, ok in checks:
    print(f"- {'met' if ok else 'MISSED'}: {text}")
inclusive = {}
for line in open(f"{work}/0.inclusive"):
    match = re.match(r"\s*([\d,]+) \([^)]*\)\s+\S*?:(.*?) \[", line)
    if match:
        inclusive.setdefault(match.group(2), int(match.group(1).replace(",", "")))
whole = base[3]
program = inclusive.get("main", 0)
before_main = inclusive.get("(below main)", 0) - program
print("\n## Where the start of `drivlet -nc` goes\n")
print(f"A hardened static position-independent executable (callgrind, callees included). Its start "
      f"relocates {int(relocations):,} pointers, packed; the build drops the sections nothing "
      "reaches, with the pointers they hold.\n")
print("| part | instructions | share |")
print("|---|---:|---:|")
def part(text, count):
    print(f"| {text} | {count:,} | {100 * count / whole:.1f}% |")
part("the whole run", whole)
part("`main`: the program's own work", program)
part("before `main`: the C library's start-up", before_main)
named = 0
for function, text in START_UP:
    if inclusive.get(function):
        part(f"&nbsp;&nbsp;`{function}`: {text}", inclusive[function])
        named += inclusive[function]
part("&nbsp;&nbsp;the rest of the start-up", before_main - named)
part("after `main`, and in any thread the program starts", whole - program - before_main)

print("\n## Mount-table scaling (Linux platform, whole run on a generated table)\n")
print(scaling)
PY

# The Windows figures, under Wine, when the Windows tools are there (exit 3:
# skip): drives that do not answer cost one query budget, however many and
# wherever they are, and a run with such drives always ends.
status=0
tools/windows-toolchain.sh >/dev/null || status=$?
if [ "$status" -eq 0 ]; then
    cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
        -DCMAKE_BUILD_TYPE=Release -DDRIVLET_TESTS=OFF >/dev/null
    cmake --build build/windows -j "$(nproc)" >/dev/null
    c++ -std=c++20 -O1 -pthread -o "$work/fuse_stub" tests/e2e/fuse_stub_linux.cpp
    { echo; bench/dead_drives_wine.sh build/windows/drivlet.exe "$work/fuse_stub" "$work/wine"; } |
        tee -a bench/results.md
    { echo; bench/cold_exit_wine.sh build/windows/drivlet.exe "$work/fuse_stub" "$work/wine-cold"; } |
        tee -a bench/results.md
elif [ "$status" -ne 3 ]; then
    exit "$status"
fi
