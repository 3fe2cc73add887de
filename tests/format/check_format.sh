#!/usr/bin/env bash
# check_format.sh CLANG_FORMAT: every C++ file of the tree follows .clang-format.
# Prints the first differences and fails when one does not.
set -euo pipefail
format=$1
cd "$(dirname "$0")/../.."
if [ -d .git ] || [ -f .git ]; then
  files=$(git ls-files '*.cpp' '*.h')
else
  files=$(find compositor bridge platform tools tests bench fuzz -name '*.cpp' -o -name '*.h')
fi
# shellcheck disable=SC2086
"$format" --dry-run --Werror $files
