# table.awk: the table of scripts/bench.sh from the records of records.sh
# (and rows the script adds itself: "row<TAB>source<TAB>name<TAB>
# instructions<TAB>value<TAB>spread<TAB>goal<TAB>met"). The goals counted are those the programs
# declared, whether or not their rows came: a program that crashed, failed
# or was skipped, or a row it did not print, leaves its goals as "no".
BEGIN { FS = "\t" }
function add(n, i, v, s, g, m) {
  ++rows; name[rows] = n; instr[rows] = i; value[rows] = v; spread[rows] = s; goal[rows] = g; met[rows] = m
  if (length(n) > w) w = length(n)
  if (length(i) > iw) iw = length(i)
  if (length(v) > vw) vw = length(v)
}
$1 == "goal" { key = $2 SUBSEP $3; declared[key] = $4; order[$2, ++count[$2]] = $3; goals++; next }
$1 == "row" {
  key = $2 SUBSEP $3
  m = $8
  if ($7 != "-" && !(key in declared)) m = "no (goal not declared)"
  else if (key in declared && !(key in seen)) { seen[key] = 1; if (m ~ /^yes/) ok++ }
  add($3, $4, $5, $6, $7, m)
  next
}
$1 == "end" {
  p = $2
  if ($3 == "skipped") why = p " was skipped"
  else if ($3 > 128) why = p " was killed by signal " ($3 - 128)
  else if ($3 != 0) why = p " failed with status " $3
  else why = ""
  if (why != "") add(why " (output in " $4 ")", "-", "-", "-", "-", "-")
  for (i = 1; i <= count[p]; i++) {
    key = p SUBSEP order[p, i]
    if (key in seen) continue
    # In the column the goal is judged on.
    missing = "n/a (" (why != "" ? why : "not reported") ")"
    if (declared[key] ~ / instr$/) add(order[p, i], missing, "-", "-", declared[key], "no")
    else add(order[p, i], "-", missing, "-", declared[key], "no")
  }
  next
}
END {
  if (iw < 12) iw = 12
  if (vw < 10) vw = 10
  printf "%-" w "s  %-" iw "s  %-" vw "s  %-14s  %-15s  %s\n", "figure", "instructions", "native run", "spread, q1..q3", "goal", "met"
  for (i = 1; i <= rows; i++)
    printf "%-" w "s  %-" iw "s  %-" vw "s  %-14s  %-15s  %s\n", name[i], instr[i], value[i], spread[i], goal[i], met[i]
  printf "goals met: %d of %d\n", ok, goals
}
