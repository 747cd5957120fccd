#!/usr/bin/env bash
# Checks the layout of the C++ lines a change touches against .clang-format.
# Only the lines changed since BASE are looked at, so older files are not
# reformatted wholesale by a small change. BASE defaults to the merge base
# with main (or the last commit when there is no main, or on main itself).
#   scripts/check_format.sh [BASE]    exit 0: clean, 1: lines to change (shown as a diff)
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here" || exit 1
formatter="${CLANG_FORMAT:-/usr/bin/clang-format}"
if [ ! -x "$formatter" ]; then
  echo "check_format: $formatter is missing (scripts/deps.txt lists clang-format)" >&2
  exit 1
fi
base="${1:-}"
if [ -z "$base" ]; then
  branch="$(git rev-parse --abbrev-ref HEAD 2>/dev/null)"
  if [ "$branch" != main ] && git rev-parse --verify -q main >/dev/null; then
    base="$(git merge-base HEAD main)"
  else
    base="HEAD~1"
  fi
fi
# Changed and added C++ files, the work tree included (not yet committed).
mapfile -t files < <(git diff --name-only --diff-filter=AM "$base" -- '*.cpp' '*.h')
status=0
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  # The changed line ranges of this file, as clang-format --lines arguments.
  mapfile -t ranges < <(git diff -U0 "$base" -- "$f" |
    sed -n 's/^@@ -[0-9,]* +\([0-9]*\)\(,\([0-9]*\)\)\{0,1\} @@.*/\1 \3/p' |
    awk '{ n = ($2 == "") ? 1 : $2; if (n > 0) printf "--lines=%d:%d\n", $1, $1 + n - 1 }')
  [ ${#ranges[@]} -gt 0 ] || continue
  if ! "$formatter" --style=file "${ranges[@]}" "$f" | diff -u --label "$f" --label "$f (clang-format)" "$f" -; then
    status=1
  fi
done
if [ "$status" -ne 0 ]; then
  echo "check_format: the lines above do not follow .clang-format;" \
    "run: $formatter -i --lines=A:B FILE (or format the change in your editor)" >&2
fi
exit "$status"
