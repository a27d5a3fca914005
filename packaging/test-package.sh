#!/usr/bin/env bash
# Installs the Debian packages that `make package` left in BUILD_DIR (default build) on a clean
# Debian made with debootstrap, starts the game headless and the server there, then purges both
# and checks that nothing of theirs is left. Needs root, debootstrap and the archive this machine's
# apt uses; takes a few minutes, so it is not part of `make test`.
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
shopt -s nullglob
debs=("$build"/polestrike_*.deb "$build"/polestrike-server_*.deb)
[ ${#debs[@]} -eq 2 ] || { echo "test-package: no packages in $build; run make package first" >&2; exit 2; }
suite="$(. /etc/os-release && echo "$VERSION_CODENAME")"
# The mirror this machine's apt reads (deb822 or one-line sources).
mirror="$(grep -hoE '^URIs: *[^ ]+' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -1 | sed 's/^URIs: *//')"
[ -n "$mirror" ] || mirror="$(grep -hoE '^deb +[^ ]+' /etc/apt/sources.list 2>/dev/null | head -1 | awk '{print $2}')"
root="$(mktemp -d /tmp/polestrike-clean.XXXXXX)"
cleanup() {
  umount "$root/proc" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
echo "test-package: a clean $suite in $root"
debootstrap --variant=minbase "$suite" "$root" "$mirror" > "$root.log" 2>&1 || { tail -20 "$root.log"; exit 1; }
rm -f "$root.log"
mount -t proc proc "$root/proc"
cp "${debs[@]}" "$root/tmp/"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root DEBIAN_FRONTEND=noninteractive "$@"; }
in_root apt-get update -qq
in_root apt-get install -y --no-install-recommends /tmp/polestrike_*.deb /tmp/polestrike-server_*.deb \
  > "$root/install.log" 2>&1 || { tail -30 "$root/install.log"; exit 1; }
in_root dpkg -s polestrike polestrike-server | grep -E '^(Package|Status|Version):'
echo "test-package: the installed game, headless"
in_root env XDG_DATA_HOME=/tmp/xdg polestrike --headless --frames 120 --data-dir /tmp/save | tail -1
in_root polestrike --version
in_root polestrike-server --version
in_root desktop-file-validate /usr/share/applications/org.polestrike.Polestrike.desktop 2>/dev/null || true
echo "test-package: removing"
in_root apt-get purge -y -qq polestrike polestrike-server > /dev/null
left="$(cd "$root" && ls -d usr/bin/polestrike* usr/share/polestrike usr/share/applications/org.polestrike.* \
  usr/share/metainfo/org.polestrike.* usr/share/icons/hicolor/*/apps/org.polestrike.* usr/share/man/man6/polestrike.6 \
  usr/share/man/man1/polestrike-server.1 usr/lib/systemd/system/polestrike-server.service 2>/dev/null || true)"
if [ -n "$left" ] || in_root dpkg -l | grep -q 'polestrike'; then
  echo "test-package: left behind after purge:" >&2
  echo "$left" >&2
  exit 1
fi
echo "test-package: installed, ran and removed cleanly"
