#!/usr/bin/env bash
# Formats the tree's C++ files (git ls-files '*.cpp' '*.hpp') with
# clang-format and the .clang-format at the root.
#   scripts/format.sh           formats them in place
#   scripts/format.sh --check   changes nothing; lists the files that are not
#                               formatted and fails when there are any
# The style is tuned for clang-format 14 (Debian 12's); other versions break
# some lines otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
case "${1:-}" in
    "") ;;
    --check) check=1 ;;
    *)
        echo "usage: scripts/format.sh [--check]" >&2
        exit 2
        ;;
esac

formatter=clang-format
command -v clang-format-14 >/dev/null 2>&1 && formatter=clang-format-14
if ! command -v "$formatter" >/dev/null 2>&1; then
    echo "format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
    exit 2
fi
if [[ "$("$formatter" --version)" != *" version 14."* ]]; then
    echo "format: $("$formatter" --version) is not clang-format 14; lines may break otherwise" >&2
fi

# The files that clang-format would change, one a line.
unformatted() {
    git ls-files -z '*.cpp' '*.hpp' |
        xargs -0 -n 1 -P "$(nproc)" sh -c '"$0" "$1" | cmp -s "$1" - || printf "%s\n" "$1"' \
            "$formatter" |
        sort
}

files=$(unformatted)
if [[ $check -eq 0 ]]; then
    # A comment that a first pass re-wraps can move again in a second, so
    # the files still changing are formatted again, a few times at most.
    for _ in 1 2 3; do
        [[ -n "$files" ]] || exit 0
        xargs -d '\n' "$formatter" -i <<<"$files"
        files=$(unformatted)
    done
    [[ -n "$files" ]] || exit 0
    echo "format: clang-format does not settle on:" >&2
    sed 's/^/  /' <<<"$files" >&2
    exit 1
fi

if [[ -n "$files" ]]; then
    echo "format: not formatted (scripts/format.sh formats them):" >&2
    sed 's/^/  /' <<<"$files" >&2
    exit 1
fi
