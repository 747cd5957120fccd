#!/usr/bin/env bash
# Builds the Debian package from the build folder, installs it into a
# scratch root and checks its file list and that the program runs there.
#   check_deb.sh BUILD_DIR
set -euo pipefail
build="$1"
work="$(mktemp -d /tmp/pictaro-deb.XXXXXX)"
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/pkg/*.deb)
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' > "$work/files"
status=0
for expected in /usr/bin/pictaro /usr/share/kestrelle-pictaro/help/index.html /usr/share/man/man1/pictaro.1 \
    /usr/share/bash-completion/completions/pictaro /usr/share/zsh/vendor-completions/_pictaro \
    /usr/share/fish/vendor_completions.d/pictaro.fish; do
  grep -qx "$expected" "$work/files" || { echo "missing in the package: $expected"; status=1; }
done
for optional in applications/kestrelle-pictaro.desktop; do
  grep -q "$optional" "$work/files" || echo "note: the package has no $optional yet"
done
dpkg-deb -f "$deb" Depends | grep -q "libjpeg" || { echo "Depends lacks libjpeg: $(dpkg-deb -f "$deb" Depends)"; status=1; }
dpkg -x "$deb" "$work/root"
"$work/root/usr/bin/pictaro" --version | grep -q "Kestrelle Pictaro" || { echo "the installed program does not run"; status=1; }
man -l "$work/root/usr/share/man/man1/pictaro.1" >/dev/null 2>&1 || echo "note: man could not render the page"
[ $status -eq 0 ] && echo "package ok: $(basename "$deb"), $(wc -l < "$work/files") entries"
exit $status
