#!/usr/bin/env bash
# Installs the Debian packages that `make package` left in BUILD_DIR (default build) on a clean
# Debian made with debootstrap, plays the installed game there (a first start by script, then a
# whole run by the bot against the installed server), then purges both packages with what they
# pulled in and checks that the system is file for file as it was before.
#
# Needs root, debootstrap and the network (the archive this machine's apt uses); takes a few
# minutes, so `make test` leaves it out: `make package-test` runs it. The clean system is kept as a
# tarball in BUILD_DIR (debootstrap runs once); FRESH=1 makes a new one.
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
shopt -s nullglob
debs=("$build"/polestrike_*.deb "$build"/polestrike-server_*.deb)
[ ${#debs[@]} -eq 2 ] || { echo "test-package: no packages in $build; run make package first" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "test-package: needs root (chroot, mounts)" >&2; exit 2; }
command -v debootstrap > /dev/null || { echo "test-package: needs debootstrap (apt-get install debootstrap)" >&2; exit 2; }
suite="$(. /etc/os-release && echo "$VERSION_CODENAME")"
# The mirror this machine's apt reads (deb822 or one-line sources).
mirror="$(grep -hoE '^URIs: *[^ ]+' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -1 | sed 's/^URIs: *//')"
[ -n "$mirror" ] || mirror="$(grep -hoE '^deb +[^ ]+' /etc/apt/sources.list 2>/dev/null | head -1 | awk '{print $2}')"
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian
base="$build/clean-$suite.tar.gz"

root="$(mktemp -d /tmp/polestrike-clean.XXXXXX)"
cleanup() {
  umount "$root/dev/pts" "$root/proc" 2>/dev/null || true
  # Never into a mount left behind.
  rm -rf --one-file-system "$root" "$root.log"
}
trap cleanup EXIT
if [ ! -s "$base" ] || [ "${FRESH:-0}" = 1 ]; then
  echo "test-package: a clean $suite from $mirror (debootstrap, a few minutes)"
  debootstrap --variant=minbase "$suite" "$root" "$mirror" > "$root.log" 2>&1 || { tail -20 "$root.log"; exit 1; }
  tar -C "$root" -czf "$base.part" . && mv "$base.part" "$base"
else
  echo "test-package: a clean $suite from $base"
  tar -C "$root" -xzf "$base"
fi
mount -t proc proc "$root/proc"
mount -t devpts devpts "$root/dev/pts"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }
# Everything on the system but what apt, dpkg and the logs keep for themselves, and our scratch.
files() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./tmp -o -path ./run -o -path ./root \
    -o -path ./var/cache -o -path ./var/lib/apt -o -path ./var/lib/dpkg -o -path ./var/log \) -prune -o -print | sort)
}

in_root apt-get update -qq
files > "$root/tmp/before.txt"
# The packages go where apt's unprivileged downloader (_apt) may read them.
mkdir -p "$root/tmp/debs" && cp "${debs[@]}" "$root/tmp/debs/" && chmod -R a+rX "$root/tmp/debs"
# Named one by one: a pattern would be matched against this machine's /tmp, not the clean one's.
in_root apt-get install -y --no-install-recommends "/tmp/debs/$(basename "${debs[0]}")" "/tmp/debs/$(basename "${debs[1]}")" \
  > "$root/tmp/install.log" 2>&1 || { tail -30 "$root/tmp/install.log"; exit 1; }
in_root dpkg -s polestrike polestrike-server | grep -E '^(Package|Status|Version):'
in_root polestrike --version
in_root polestrike-server --version
for f in /usr/share/applications/org.polestrike.Polestrike.desktop /usr/share/metainfo/org.polestrike.Polestrike.metainfo.xml \
  /usr/share/icons/hicolor/512x512/apps/org.polestrike.Polestrike.png /usr/share/man/man6/polestrike.6 \
  /usr/share/man/man1/polestrike-server.1 /lib/systemd/system/polestrike-server.service; do
  [ -e "$root$f" ] || { echo "test-package: $f is missing" >&2; exit 1; }
done

# The installed game and server on a network of their own (the loopback only), so the server's
# usual port is free whatever runs on this machine.
# A first start (language, name), then the menu's rank screen and its online board, which the
# installed server answers.
cat > "$root/tmp/first.txt" <<'EOF'
wait 0.5
click Canvas/FirstRun/Language/Panel/List/Language0
wait 0.6
type Mia
frames 2
click Canvas/FirstRun/Name/Panel/OK
wait 2
dump
wait 1
click Message/Pieces/Buttons/Rank
wait 1
click Canvas/Rank/RankView/Panel/Areas/Online
await 30
wait 1
dump
EOF
echo "test-package: the installed game, headless, with the installed server"
unshare --net bash -s "$root" <<'EOF' > "$root/tmp/play.log"
set -euo pipefail
root="$1"
ip link set lo up
run() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
# exec: the process waited for and stopped below is the server itself.
chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root XDG_DATA_HOME=/tmp/server-data \
  /bin/sh -c 'exec polestrike-server serve' > "$root/tmp/server.log" 2>&1 &
server=$!
trap 'kill -TERM $server 2> /dev/null || true' EXIT
for i in $(seq 100); do run polestrike-server ping > /dev/null 2>&1 && break; sleep 0.1; done
run polestrike-server ping
run env XDG_DATA_HOME=/tmp/xdg XDG_CACHE_HOME=/tmp/cache polestrike --headless --script /tmp/first.txt --data-dir /tmp/save
run env XDG_DATA_HOME=/tmp/xdg XDG_CACHE_HOME=/tmp/cache polestrike --headless --bot --mode timed --seed 7 \
  --frames 12000 --data-dir /tmp/save --screenshot 11990:/tmp/end.png | tail -1
kill -TERM "$server"
wait "$server"  # the server's own exit code: 0 once it has stopped cleanly
trap - EXIT
EOF
grep -q '"scene":"Menu"' "$root/tmp/play.log" || { cat "$root/tmp/play.log" >&2; echo "test-package: the first start did not reach the menu" >&2; exit 1; }
grep -q '"rank":{"area":1' "$root/tmp/play.log" && ! grep -q '"status":"Could not reach' "$root/tmp/play.log" ||
  { echo "test-package: the online board of the installed server did not answer" >&2; exit 1; }
results="$(tail -1 "$root/tmp/play.log")"
echo "$results"
echo "$results" | grep -q '"playCount":[1-9]' || { echo "test-package: the bot played no run to its end" >&2; exit 1; }
grep -q '^SET_N,Mia@' "$root/tmp/save/save.sav" || { echo "test-package: the name was not saved" >&2; exit 1; }
[ -s "$root/tmp/end.png" ] || { echo "test-package: no screenshot" >&2; exit 1; }
[ -s "$root/tmp/server-data/polestrike-server/polestrike.db" ] || { echo "test-package: the server kept no database" >&2; exit 1; }
echo "test-package: removing"
in_root apt-get purge -y -qq --autoremove polestrike polestrike-server > "$root/tmp/purge.log" 2>&1 ||
  { tail -20 "$root/tmp/purge.log"; exit 1; }
files > "$root/tmp/after.txt"
if ! diff "$root/tmp/before.txt" "$root/tmp/after.txt" > "$root/tmp/left.txt" || in_root dpkg -l | grep -q polestrike; then
  echo "test-package: not as before after the purge:" >&2
  head -40 "$root/tmp/left.txt" >&2
  exit 1
fi
echo "test-package: installed, played and removed cleanly"
