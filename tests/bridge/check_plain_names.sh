#!/usr/bin/env bash
# check_plain_names.sh FILE TABLE CLEAR
# Fails when FILE holds, readable by `strings`, a plain text of the table of
# scrambled names (TABLE: "identifier plain-text" lines). Whole strings
# listed in CLEAR are texts the library keeps in the clear on purpose.
set -euo pipefail
file=$1 table=$2 clear=$3
plain=$(awk '!/^#/ && NF == 2 { print $2 }' "$table")
[ -n "$plain" ] || { echo "no plain names in $table"; exit 2; }
allowed=$(grep -v '^#' "$clear" | sed '/^$/d' || true)
found=$(strings -a -n 3 "$file" | grep -vxF -e "${allowed:-\$none\$}" | grep -F -e "$plain" || true)
if [ -n "$found" ]; then
  echo "$file holds plain framework names:"
  echo "$found"
  exit 1
fi
echo "$file: none of the $(echo "$plain" | wc -l) scrambled names in the clear"
