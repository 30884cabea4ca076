#!/usr/bin/env bash
# Installs the Debian packages that building and testing Quorvel needs,
# only those that are missing. Quiet when there is nothing to do; a second
# run installs nothing. Packages named as arguments are wanted as well
# (scripts/bench.sh asks for omniORB's development files so).
set -euo pipefail

packages=(
    # Build and tests
    build-essential cmake ninja-build pkg-config
    libgtest-dev libgmock-dev googletest libasio-dev libbenchmark-dev
    # IIOP over TLS: Asio's SSL stream on OpenSSL (the package's libssl3
    # dependency is found by dpkg-shlibdeps)
    libssl-dev
    # The peer name server and its tools (nameclt, catior)
    omniorb-nameserver omniorb
    # The ORB's host-name lookup, asynchronous so that a call's deadline
    # bounds it (c-ares)
    libc-ares-dev
    # quorvel-cli: command-line parsing and JSON output
    libcli11-dev nlohmann-json3-dev
    # The tests of check --junit: xmllint validates the report against the
    # JUnit schema in tests/cli
    libxml2-utils
    # The fuzz targets: clang with libFuzzer and the sanitizer runtimes
    clang libclang-rt-14-dev
    # scripts/format.sh: the clang-format that .clang-format is tuned for
    clang-format-14
    # The console and its tests under a virtual display
    qt6-base-dev qt6-base-dev-tools libgl-dev xvfb xauth fonts-liberation libfontconfig-dev
    # The console start benchmark: watching an X display for the window
    libxcb1-dev
    # The README's screenshot (scripts/screenshot.sh)
    xdotool imagemagick
    # Installing and packaging: the man page of quorvel-cli made from its
    # help, the icon's PNG sizes, the Debian packages and their check, and
    # bash-completion for the completion's test (scripts/package.sh)
    help2man librsvg2-bin dpkg-dev fakeroot lintian bash-completion
)
packages+=("$@")

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    if [[ "$status" != "install ok installed" ]]; then
        missing+=("$package")
    fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
    exit 0
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "install-deps: missing packages (${missing[*]}) and no sudo to install them as $(id -un)" >&2
        exit 1
    fi
    sudo=(sudo)
fi

echo "install-deps: installing ${missing[*]}"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update >"$log" 2>&1; then
    cat "$log" >&2
    echo "install-deps: apt-get update failed" >&2
    exit 1
fi
if ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends "${missing[@]}" >"$log" 2>&1; then
    cat "$log" >&2
    echo "install-deps: apt-get install failed for: ${missing[*]}" >&2
    exit 1
fi
