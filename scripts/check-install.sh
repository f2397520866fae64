#!/usr/bin/env bash
# Checks what `make install` and `make package` give, from a configured
# tree, built as they build it (UNVEIL_PROGRAMS_ONLY: the programs and their
# data, no tests): the programs installed into a temporary prefix run from
# there, the desktop entry and the metainfo pass their validators, the man
# pages render without warnings, the icons have their sizes, and the Debian
# package holds exactly the installed files. The tree's own setting is put
# back at the end, so that its tests stay in its build.
#
#   scripts/check-install.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/CMakeCache.txt" ] || {
  echo "check-install: $build is not configured: run make first" >&2
  exit 1
}
work=$(mktemp -d)
programs_only=$(sed -n 's/^UNVEIL_PROGRAMS_ONLY:BOOL=//p' "$build/CMakeCache.txt")
restore() {
  if [ "${programs_only:-OFF}" != ON ]; then
    cmake -S . -B "$build" -DUNVEIL_PROGRAMS_ONLY=OFF >/dev/null
  fi
  rm -rf "$work"
}
trap restore EXIT
prefix=$work/prefix
app_id=io.github.unveil.Unveil

step() { echo "check-install: $*"; }
fail() {
  echo "check-install: FAILED: $*" >&2
  exit 1
}

step "build $build as make install does (UNVEIL_PROGRAMS_ONLY=ON)"
{
  cmake -S . -B "$build" -DUNVEIL_PROGRAMS_ONLY=ON &&
    cmake --build "$build" --parallel "$(nproc)"
} >"$work/build.log" 2>&1 || {
  cat "$work/build.log"
  fail "the build of what is installed"
}

step "cmake --install into $prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || {
  cat "$work/install.log"
  fail "cmake --install"
}

step "the installed unveil-cli runs"
version=$("$prefix/bin/unveil-cli" --version)
[[ $version =~ ^[0-9]+(\.[0-9]+)+$ ]] || fail "unveil-cli --version printed '$version'"
cjpeg -quality 90 assets/sample_picture.bmp >"$work/sample.jpg"
"$prefix/bin/unveil-cli" additive "$work/sample.jpg" "$work/installed.jpg" >/dev/null
"$build/cli/unveil-cli" additive "$work/sample.jpg" "$work/built.jpg" >/dev/null
cmp -s "$work/installed.jpg" "$work/built.jpg" ||
  fail "the installed unveil-cli's inversion differs from the built one's"

step "desktop entry and metainfo"
desktop-file-validate "$prefix/share/applications/$app_id.desktop" || fail "desktop-file-validate"
# validate-tree also checks that the metainfo's desktop entry and icon exist.
for validate in "validate --no-net $prefix/share/metainfo/$app_id.metainfo.xml" \
  "validate-tree --no-net $prefix"; do
  appstreamcli $validate >"$work/appstream.log" 2>&1 || {
    cat "$work/appstream.log"
    fail "appstreamcli $validate"
  }
done

step "icons"
for size in 48 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png
  file "$icon" | grep -q "PNG image data, $size x $size," || fail "$icon is not a $size x $size PNG"
done

step "man pages"
for page in "$prefix"/share/man/man1/unveil.1 "$prefix"/share/man/man1/unveil-cli.1; do
  [ -f "$page" ] || fail "$page is not installed"
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns about $page: $warnings"
done

step "cmake --build $build --target package"
cmake --build "$build" --target package >"$work/package.log" 2>&1 || {
  cat "$work/package.log"
  fail "make package"
}
deb=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' "$work/package.log")
[ -f "$deb" ] || fail "CPack named no package"
step "$deb"

# Every installed file and link, as the package lists it under /usr.
(cd "$prefix" && find . -type f -o -type l) | sed 's|^\./|./usr/|' | sort >"$work/installed.txt"
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$work/packaged.txt"
if ! diff -u "$work/installed.txt" "$work/packaged.txt" >"$work/contents.diff"; then
  cat "$work/contents.diff"
  fail "the package's files differ from the installed ones (- installed only, + packaged only)"
fi
depends=$(dpkg-deb --field "$deb" Depends)
for package in libc6 libjpeg62-turbo libqt6widgets6 fonts-horai-umefont fonts-noto-cjk qt6-translations-l10n; do
  grep -qw "$package" <<<"$depends" || fail "the package does not depend on $package: $depends"
done

step "all passed"
