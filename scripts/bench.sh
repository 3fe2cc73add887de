#!/usr/bin/env bash
# bench.sh: builds the benchmarks in an optimised tree of their own
# (build/bench, kept warm between runs) and runs every one of them, with
# the repetitions of what a ratio compares in random interleaving, then
# prints one table: each row a figure measured in this run, the calling
# thread's instructions (counted under valgrind's callgrind, in a second run
# of the program) beside the figure of the native run (the median of its
# repetitions, wall time for code on one thread, and their interquartile
# range), each ratio made within its own run; its goal, judged on the
# instructions where the goal says "instr", and whether it is met; last the
# number of goals met. The goals are those
# the programs declare (--list-goals) before anything runs: a program that
# crashes, fails or is skipped keeps its goals in the count, as not met.
# SLYR_BENCH_REPETITIONS (default 7), SLYR_BENCH_MIN_TIME (seconds per
# repetition, default 0.05) and SLYR_BENCH_EMULATOR_RUNS (default 5) trade
# time for steadier medians; SLYR_BENCH_PROGRAMS (default "layer mask
# registry bridge onepass emulator") runs only the programs named, the
# others counted as skipped.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh" bench
dir=${SLYR_BUILD_ROOT:-$top/build}/bench
reps=${SLYR_BENCH_REPETITIONS:-7}
min_time=${SLYR_BENCH_MIN_TIME:-0.05}
runs=${SLYR_BENCH_EMULATOR_RUNS:-5}
start=$(date +%s)

echo "bench: building in $dir"
cmake -S "$top" -B "$dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DSLYR_SANITIZE= >/dev/null
cmake --build "$dir" -j "$(nproc)" --target layer_bench mask_bench registry_bench bridge_bench onepass_bench slyr-emulator \
  >"$dir/build.log" 2>&1 || { cat "$dir/build.log"; exit 1; }

logs=$dir/results
mkdir -p "$logs"
records=$logs/records.tsv
: >"$records"
support=$top/bench/support/scripts
programs=" ${SLYR_BENCH_PROGRAMS:-layer mask registry bridge onepass emulator} "
flags=(--benchmark_enable_random_interleaving=true --benchmark_min_time="$min_time"
       --benchmark_color=false)
for b in layer mask registry bridge onepass; do
  prog=$dir/bench/$b/${b}_bench
  # Before anything runs: what cannot be listed cannot be counted.
  if ! "$prog" --list-goals >"$logs/$b.goals" 2>&1; then
    echo "bench: ${b}_bench cannot list its goals:" >&2
    cat "$logs/$b.goals" >&2
    exit 1
  fi
done
for b in layer mask registry bridge onepass; do
  if [[ $programs != *" $b "* ]]; then
    bash "$support/records.sh" "${b}_bench" "$logs/$b.goals" /dev/null skipped >>"$records"
    continue
  fi
  # The CPU-only programs are quick and their ratios of a few hundred
  # nanoseconds move most on a shared machine: three times the repetitions.
  r=$reps
  case $b in registry | bridge) r=$((reps * 3)) ;; esac
  # Instructions where a program counts them: code on one thread. A
  # frame's work is mostly Mesa's drawing threads; the interleave methods'
  # frames are counted with llvmpipe drawing on the calling thread.
  counted=()
  case $b in registry | bridge | onepass) counted=(--instructions) ;; esac
  echo "bench: running ${b}_bench, $r repetitions${counted:+ and once under callgrind} (output in $logs/$b.txt)"
  status=0
  "$dir/bench/$b/${b}_bench" "${counted[@]}" --benchmark_repetitions="$r" "${flags[@]}" >"$logs/$b.txt" 2>&1 || status=$?
  bash "$support/records.sh" "${b}_bench" "$logs/$b.goals" "$logs/$b.txt" "$status" >>"$records"
done
# The emulator's whole run and its parts, from its own --timings lines:
# the median and quartiles of a few runs, each part against the whole of
# its own run. No goals.
quartiles() {
  sort -g | awk '{ v[NR] = $1 }
    function q(p,   at, i) { at = p * (NR - 1) + 1; i = int(at); return i >= NR ? v[NR] : v[i] + (at - i) * (v[i + 1] - v[i]) }
    END { if (NR == 0) exit 1; printf "%.2f\t%.2f..%.2f\n", q(0.5), q(0.25), q(0.75) }'
}
emulatorRow() {
  local name=$1 figure
  if figure=$(quartiles); then
    printf 'row\temulator\t%s\t-\t%s\t-\t-\n' "$name" "$figure" >>"$records"
  else
    printf 'row\temulator\t%s\t-\tn/a (no timing line)\t-\t-\t-\n' "$name" >>"$records"
  fi
}
if [[ $programs == *" emulator "* ]]; then
  echo "bench: running the emulator $runs times (output in $logs/emulator-N.txt)"
  for i in $(seq 1 "$runs"); do
    "$dir/tools/emulator/slyr-emulator" --timings --out "$logs/emulator-out" >"$logs/emulator-$i.txt" 2>&1 || true
  done
  cat "$logs"/emulator-*.txt | awk '$1 == "timing" && $2 == "total" { print $3 }' |
    emulatorRow "emulator: whole run, seconds"
  # The emulator names every part of its run; together they are the whole.
  for part in setup jvm-start gl-setup app drawing verdicts png-writing shutdown steps; do
    for f in "$logs"/emulator-*.txt; do
      awk -v p="$part" '$1 == "timing" && $2 == p { part = $3 } $1 == "timing" && $2 == "total" { t = $3 }
                        END { if (t > 0 && part != "") print part / t }' "$f"
    done | emulatorRow "  emulator: $part / whole run"
  done
fi

echo
echo "Benchmarks on $(nproc) cores, $reps repetitions ($((reps * 3)) for registry and bridge) in random interleaving," \
     "medians and interquartile ranges ($(( $(date +%s) - start )) s with the build)"
awk -f "$support/table.awk" "$records" >"$logs/table.txt"
cat <<'NOTE'
"instructions": the calling thread's instructions under callgrind, per
call the difference of two loop lengths, or their ratio; the figure of
record for code on one thread, which a loaded machine cannot move, and
what a goal marked "instr" is judged on. "native run": the median of the
repetitions run natively, with the interquartile range of its repetitions
(of each repetition's ratio for a ratio); "goal within spread": a quarter
or more of the repetitions fall on the other side of the goal than the
median. The setLyrPanel, 8888 and Open3D rows' native figures are wall
time; the frame ratios are of the process's CPU time (all of Mesa's
threads), which does not count waiting for a core on a busy machine, and
have no instruction count (most of a frame is drawn on Mesa's threads).
Figures marked [llvmpipe] depend on Mesa drawing on the CPU: the cost of
lines, stencil-tested views and clears is fragment work there and would
differ on a phone's GPU. Counts (mask rebuilds, texture uploads,
allocations, system calls) carry over to the phone as they are; the
ratios of setLyrPanel, the 8888 transaction and Open3D to their floors
(written beside their rows in bench/, with the platform's calls only)
carry over in kind, though a phone's ARM core and its Java VM set other
absolute figures; "interleaved / sum of its parts" measures overhead beyond
the pieces and carries over in kind (below 1: the pieces alone cost more
than inside the frame). The emulator's figures are host figures: a JVM
start and PNG files are no part of a phone's frame.

NOTE
cat "$logs/table.txt"
