#!/usr/bin/env bash
# records.sh NAME GOALS OUTPUT STATUS: one benchmark program's records for
# table.awk: the goals it declared (its --list-goals output in GOALS), the
# rows of its run (OUTPUT) and how the run ended (STATUS: its exit status,
# or "skipped" when it was not run).
set -euo pipefail
name=$1 goals=$2 output=$3 status=$4
awk -F '\t' -v OFS='\t' -v p="$name" '$1 == "goal" { $1 = "goal\t" p; print }' "$goals"
if [ -f "$output" ]; then
  awk -F '\t' -v OFS='\t' -v p="$name" '$1 == "row" { $1 = "row\t" p; print }' "$output"
fi
printf 'end\t%s\t%s\t%s\n' "$name" "$status" "$output"
