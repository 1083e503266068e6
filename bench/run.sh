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

scaling=$(build/bench/bench/mount_scaling_bench) && scaling_ok=yes || scaling_ok=no

python3 - "$work" "$scaling" "$scaling_ok" "${commands[@]}" <<'PY' | tee bench/results.md
import json, platform, statistics, subprocess, sys, datetime, os
work, scaling, scaling_ok, commands = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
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
    ("instructions of `drivlet -nc` at most those of `/bin/true`", base[3] <= true_row[3]),
    ("instructions of `drivlet -nc` at most a quarter of `df -T`'s", base[3] * 4 <= df_row[3]),
    ("wall-time median of `drivlet -nc` no slower than `df -T`", base[1] <= df_row[1]),
    ("peak memory of `drivlet -nc` under 2 MiB", base[4] < 2048),
    ("mount tables: n log n growth, 10,000 lines under 20 ms", scaling_ok == "yes"),
]
print("\n## Targets\n")
for text, ok in checks:
    print(f"- {'met' if ok else 'MISSED'}: {text}")
print("\n## Mount-table scaling (Linux platform, whole run on a generated table)\n")
print(scaling)
PY

# The Windows figure, under Wine, when the Windows tools are there (exit 3:
# skip): drives that do not answer cost one query budget, however many.
status=0
tools/windows-toolchain.sh >/dev/null || status=$?
if [ "$status" -eq 0 ]; then
    cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
        -DCMAKE_BUILD_TYPE=Release -DDRIVLET_TESTS=OFF >/dev/null
    cmake --build build/windows -j "$(nproc)" >/dev/null
    c++ -std=c++20 -O1 -pthread -o "$work/fuse_stub" tests/e2e/fuse_stub_linux.cpp
    { echo; bench/dead_drives_wine.sh build/windows/drivlet.exe "$work/fuse_stub" "$work/wine"; } |
        tee -a bench/results.md
elif [ "$status" -ne 3 ]; then
    exit "$status"
fi
