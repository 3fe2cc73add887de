#!/usr/bin/env bash
# bench.sh: builds the benchmarks in an optimised tree of their own
# (build/bench, kept warm between runs) and runs every one of them, with
# the repetitions of what a ratio compares in random interleaving, then
# prints one table: each row a figure measured in this run, its goal and
# whether it is met, and last the number of goals met.
# SLYR_BENCH_REPETITIONS (default 7), SLYR_BENCH_MIN_TIME (seconds per
# repetition, default 0.05) and SLYR_BENCH_EMULATOR_RUNS (default 5) trade
# time for steadier medians.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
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
cmake --build "$dir" -j "$(nproc)" --target layer_bench mask_bench registry_bench bridge_bench slyr-emulator \
  >"$dir/build.log" 2>&1 || { cat "$dir/build.log"; exit 1; }

logs=$dir/results
mkdir -p "$logs"
rows=$logs/rows.tsv
: >"$rows"
flags=(--benchmark_enable_random_interleaving=true --benchmark_min_time="$min_time"
       --benchmark_color=false)
for b in layer mask registry bridge; do
  # The CPU-only programs are quick and their ratios of a few hundred
  # nanoseconds move most on a shared machine: three times the repetitions.
  r=$reps
  case $b in registry | bridge) r=$((reps * 3)) ;; esac
  echo "bench: running ${b}_bench, $r repetitions (output in $logs/$b.txt)"
  if ! "$dir/bench/$b/${b}_bench" --benchmark_repetitions="$r" "${flags[@]}" >"$logs/$b.txt" 2>&1; then
    printf 'row\t%s\tn/a (failed, see %s)\tsee value\tno\n' "${b}_bench" "$logs/$b.txt" >>"$rows"
  fi
  grep '^row' "$logs/$b.txt" >>"$rows" || true
done

# The emulator's whole run and its parts, from its own --timings lines;
# the median of a few runs, each part against the whole of its own run.
echo "bench: running the emulator $runs times (output in $logs/emulator-N.txt)"
for i in $(seq 1 "$runs"); do
  "$dir/tools/emulator/slyr-emulator" --timings --out "$logs/emulator-out" >"$logs/emulator-$i.txt" 2>&1 || true
done
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) exit 1; if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
if grep -q '^timing total ' "$logs/emulator-1.txt"; then
  total=$(cat "$logs"/emulator-*.txt | awk '$1 == "timing" && $2 == "total" { print $3 }' | median)
  printf 'row\temulator: whole run, seconds\t%.2f\t-\t-\n' "$total" >>"$rows"
  for part in jvm-start gl-setup drawing png-writing; do
    share=$(for f in "$logs"/emulator-*.txt; do
      awk -v p="$part" '$1 == "timing" && $2 == p { part = $3 } $1 == "timing" && $2 == "total" { t = $3 }
                        END { if (t > 0 && part != "") print part / t }' "$f"
    done | median || echo "")
    if [ -n "$share" ]; then
      printf 'row\t  emulator: %s / whole run\t%.2f\t-\t-\n' "$part" "$share" >>"$rows"
    else
      printf 'row\t  emulator: %s / whole run\tn/a (no timing line)\t-\t-\n' "$part" >>"$rows"
    fi
  done
  rest=$(for f in "$logs"/emulator-*.txt; do
    awk '$1 == "timing" && $2 == "total" { t = $3; next } $1 == "timing" { parts += $3 }
         END { if (t > 0) print 1 - parts / t }' "$f"
  done | median || echo "")
  if [ -n "$rest" ]; then
    printf 'row\t  emulator: everything else (scenario steps, panel, report) / whole run\t%.2f\t-\t-\n' \
      "$rest" >>"$rows"
  fi
else
  printf 'row\temulator: whole run and its parts\tn/a (the emulator prints no timings)\t-\t-\n' >>"$rows"
fi

echo
echo "Benchmarks on $(nproc) cores, $reps repetitions ($((reps * 3)) for registry and bridge) in random interleaving, medians" \
     "($(( $(date +%s) - start )) s with the build)"
awk -F '\t' '
  { name[NR] = $2; value[NR] = $3; goal[NR] = $4; met[NR] = $5
    if (length($2) > w) w = length($2)
    if ($5 != "-") { goals++; if ($5 == "yes") ok++ } }
  END {
    printf "%-" w "s  %-28s  %-10s  %s\n", "figure", "value", "goal", "met"
    for (i = 1; i <= NR; i++) printf "%-" w "s  %-28s  %-10s  %s\n", name[i], value[i], goal[i], met[i]
    printf "goals met: %d of %d\n", ok, goals
  }' "$rows" >"$logs/table.txt"
cat <<'NOTE'
Frame ratios are of the process's CPU time (all of Mesa's threads), the
setLyrPanel and Open3D ratios of the calling thread's CPU time: neither
counts waiting for a core on a busy machine.
Figures marked [llvmpipe] depend on Mesa drawing on the CPU: the cost of
lines, stencil-tested views and clears is fragment work there and would
differ on a phone's GPU. Counts (mask rebuilds, texture uploads,
allocations, system calls) carry over to the phone as they are; the CPU
ratios (setLyrPanel against its floor, Open3D against reflection) carry
over in kind, though a phone's ARM core and its Java VM set other
absolute times; "interleaved / sum of its parts" measures overhead beyond
the pieces and carries over in kind (below 1: the pieces alone cost more
than inside the frame). The emulator's figures are host figures: a JVM
start and PNG files are no part of a phone's frame.

NOTE
cat "$logs/table.txt"
