#!/usr/bin/env bash
# Checks that the C++ sources follow .clang-format, and says which do not.
#
#   bash scripts/check-format.sh          # files changed by the last commit (against its first
#                                         # parent) and files changed in the working tree
#   bash scripts/check-format.sh --all    # every tracked source
#   bash scripts/check-format.sh --fix    # as the first form, but rewrites them
#
# scripts/test.sh runs the first form, so what a commit changes is checked.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

CLANG_FORMAT="${KESTREL_CLANG_FORMAT:-clang-format}"
mode="${1:-changed}"

if [ "$mode" = "--all" ]; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  base=""
  if git rev-parse -q --verify HEAD~1 > /dev/null; then base="HEAD~1"; fi
  mapfile -t files < <({ [ -n "$base" ] && git diff --name-only --diff-filter=d "$base" HEAD -- '*.cpp' '*.h';
                         git diff --name-only --diff-filter=d HEAD -- '*.cpp' '*.h'; } | sort -u)
fi

if [ "${#files[@]}" -eq 0 ]; then
  echo "format: no C++ source to check"
  exit 0
fi

if [ "$mode" = "--fix" ]; then
  "$CLANG_FORMAT" -i --style=file "${files[@]}"
  echo "format: ${#files[@]} files rewritten"
  exit 0
fi

bad=()
for file in "${files[@]}"; do
  if ! "$CLANG_FORMAT" --style=file --dry-run -Werror "$file" > /dev/null 2>&1; then bad+=("$file"); fi
done
if [ "${#bad[@]}" -ne 0 ]; then
  echo "format: ${#bad[@]} of ${#files[@]} files do not follow .clang-format (bash scripts/check-format.sh --fix):"
  printf '    %s\n' "${bad[@]}"
  exit 1
fi
echo "format: ${#files[@]} files follow .clang-format"
