#!/usr/bin/env bash
# Makes the Debian packages quorvel-cli and quorvel into dist/: a Release
# build of the programs alone in build-package/ with Debian's hardening
# flags, then CPack. lintian checks both packages where it is installed
# (scripts/install-deps.sh installs it); an error of lintian fails the run,
# its warnings are shown. Install them with
#   apt install ./dist/quorvel-cli_*.deb ./dist/quorvel_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build="build-package"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxx_flags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
linker_flags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF \
      "-DCMAKE_CXX_FLAGS=$cxx_flags" "-DCMAKE_EXE_LINKER_FLAGS=$linker_flags" >/dev/null
cmake --build "$build"

rm -rf "$build/cpack"
(cd "$build" && cpack -G DEB -B "$PWD/cpack" >/dev/null)
mkdir -p dist
rm -f dist/quorvel-cli_*.deb dist/quorvel_*.deb
packages=()
for package in "$build"/cpack/*.deb; do
    cp "$package" dist/
    packages+=("dist/$(basename "$package")")
done
if [[ ${#packages[@]} -ne 2 ]]; then
    echo "package: expected two packages, CPack made ${#packages[@]}" >&2
    exit 1
fi
echo "package: ${packages[*]}"

if ! command -v lintian >/dev/null 2>&1; then
    echo "package: lintian is not installed; the packages are not checked"
    exit 0
fi
status=0
lintian --fail-on error --tag-display-limit 0 "${packages[@]}" || status=$?
if [[ $status -ne 0 ]]; then
    echo "package: lintian found errors" >&2
    exit "$status"
fi
echo "package: lintian found no errors"
