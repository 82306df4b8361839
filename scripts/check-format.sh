#!/usr/bin/env bash
# Checks that the project's C++ follows .clang-format (clang-format 14):
# prints every deviation and fails when there is one. Run with --fix to
# rewrite the files in place instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

mode=(--dry-run --Werror)
if [ "${1:-}" = "--fix" ]; then
  mode=(-i)
fi

# Other versions lay some constructs out differently from the one the style
# was tuned with.
if ! clang-format --version | grep -q 'version 14\.'; then
  echo "check-format: expected clang-format 14, found: $(clang-format --version)" >&2
fi

mapfile -t files < <(find source tests bench harness -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
clang-format "${mode[@]}" "${files[@]}"
