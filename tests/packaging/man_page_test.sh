#!/usr/bin/env bash
# quorvel-cli(1) holds every command that `quorvel-cli --help` lists, each
# as a subsection of its own, and every option that --help-all shows; its
# date is the release's month.
#   man_page_test.sh QUORVEL_CLI MAN_PAGE RELEASE_MONTH
set -euo pipefail
cli=$1
page=$2
month=$3

# .TH NAME "SECTION" "DATE" ...: the date is the second quoted field.
dated=$(awk -F'"' '/^\.TH / { print $4; exit }' "$page")
if [[ "$dated" != "$month" ]]; then
    echo "man page test: $page is dated \"$dated\", the release is \"$month\"" >&2
    exit 1
fi

# Wide enough that no line of the page breaks.
rendered=$(MANWIDTH=1000 man -l "$page" 2>/dev/null)
commands=$("$cli" --help | awk '/^Subcommands:/ { on = 1; next } /^[^ ]/ { on = 0 } on && /^  [a-z]/ { print $1 }')
if [[ -z "$commands" ]]; then
    echo "man page test: quorvel-cli --help lists no commands" >&2
    exit 1
fi
missing=()
for command in $commands; do
    if ! grep -qxF "   $command:" <<<"$rendered"; then
        missing+=("command $command")
    fi
done
for option in $("$cli" --help-all | grep -oE '(^|[ ,])--[a-z][a-z-]*' | tr -d ' ,' | sort -u); do
    if ! grep -qF -- "$option" <<<"$rendered"; then
        missing+=("option $option")
    fi
done
if [[ ${#missing[@]} -gt 0 ]]; then
    for what in "${missing[@]}"; do
        echo "man page test: $what is missing from $page" >&2
    done
    exit 1
fi
echo "man page test: $(wc -w <<<"$commands") commands, every option"
