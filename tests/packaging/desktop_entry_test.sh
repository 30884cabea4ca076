#!/usr/bin/env bash
# The desktop entry names exactly one of the menu's main categories, so
# that menus show it once, and desktop-file-validate finds nothing wrong
# with it where it is installed.
#   desktop_entry_test.sh DESKTOP_FILE
set -euo pipefail
entry=$1

# The main categories of the freedesktop menu.
main=(AudioVideo Audio Video Development Education Game Graphics Network Office Science
      Settings System Utility)
categories=$(sed -n 's/^Categories=//p' "$entry")
found=()
IFS=';' read -ra listed <<<"$categories"
for category in "${listed[@]}"; do
    for candidate in "${main[@]}"; do
        [[ "$category" == "$candidate" ]] && found+=("$category")
    done
done
if [[ ${#found[@]} -ne 1 ]]; then
    echo "desktop entry test: $entry has ${#found[@]} main categories (${found[*]:-none})," \
         "menus want one" >&2
    exit 1
fi
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$entry"
fi
