#!/usr/bin/env bash
# Checks that the libraries include one way down: each folder of orb/ and
# naming/ includes (#include "...") only its own files and those of the
# folders below it, written from the repository's root. Prints each
# include that breaks the order, with its file and line, and fails.
# scripts/test.sh runs it before building.
set -euo pipefail
cd "$(dirname "$0")/.."

# The order, written once: each folder and the folders right below it.
# What those may include, a folder may include too. A folder listed here
# that does not exist (yet) is fine; a folder that exists and is not
# listed fails the check.
layers=(
    "orb/base:"
    "orb/cdr: orb/base"
    "orb/giop: orb/cdr"
    "orb/transport: orb/giop"
    "orb/invocation: orb/transport"
    "orb/api: orb/invocation"
    "naming/version:"
    "naming/types: orb/api"
    "naming/proxies: naming/types"
    "naming/bootstrap: naming/proxies"
    "naming/locate: naming/proxies naming/bootstrap"
    "naming/load:"
    "naming/harness: naming/proxies"
    "naming/check: naming/harness"
    "naming/workload: naming/load naming/harness"
    "naming/tree: naming/locate"
    "naming/cli: naming/check naming/workload naming/tree naming/locate naming/version"
    "naming/console: naming/locate naming/version"
)

declare -A below=()
for layer in "${layers[@]}"; do
    below["${layer%%:*}"]="${layer#*:}"
done
for layer in "${layers[@]}"; do
    for lower in ${layer#*:}; do
        if [[ -z "${below[$lower]+set}" ]]; then
            echo "check-layers: the order names $lower below ${layer%%:*} but not as a layer" >&2
            exit 2
        fi
    done
done

# The folders a folder may include from: the closure of those below it.
declare -A allowed=()
allowedOf() {
    local folder=$1 result="" lower
    for lower in ${below[$folder]}; do
        [[ -n "${allowed[$lower]+set}" ]] || allowedOf "$lower"
        result+=" $lower ${allowed[$lower]}"
    done
    allowed[$folder]="$(tr ' ' '\n' <<<"$result" | sed '/^$/d' | sort -u | tr '\n' ' ')"
}
for folder in "${!below[@]}"; do
    [[ -n "${allowed[$folder]+set}" ]] || allowedOf "$folder"
done

failures=0
fail() {
    echo "check-layers: $*" >&2
    failures=$((failures + 1))
}

for folder in orb/*/ naming/*/; do
    folder=${folder%/}
    [[ -n "${below[$folder]+set}" ]] ||
        fail "$folder is in no layer: add it to the order in scripts/check-layers.sh"
done

include='^([^:]+):([0-9]+):[^"]*"([^"]*)"'
while IFS= read -r hit; do
    [[ "$hit" =~ $include ]] || continue
    file=${BASH_REMATCH[1]}
    line=${BASH_REMATCH[2]}
    included=${BASH_REMATCH[3]}
    # A folder is the first two parts of a path: orb/cdr, naming/types.
    from=${file#*/}
    from=${file%%/*}/${from%%/*}
    to=${included#*/}
    to=${included%%/*}/${to%%/*}
    # A folder in no layer is reported once, above.
    [[ "$to" == "$from" || -z "${below[$from]+set}" ]] && continue
    if [[ -z "${below[$to]+set}" ]]; then
        fail "$file:$line includes \"$included\", which is no file of orb/ or naming/" \
             "written from the root"
    elif [[ " ${allowed[$from]} " != *" $to "* ]]; then
        lower=${below[$from]# }
        lower=${lower// /, }
        fail "$file:$line includes \"$included\": $to is not below $from" \
             "(below it: ${lower:-nothing of orb/ or naming/}${lower:+, and what they include})"
    fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' orb naming \
             --include='*.cpp' --include='*.hpp' --include='*.in' || true)

if [[ $failures -gt 0 ]]; then
    echo "check-layers: $failures include(s) against the order of the layers" >&2
    exit 1
fi
