#!/usr/bin/env bash
# Builds the Debian package with CPack from the configured build and checks its file list and
# control fields, and that the packaged programs run and carry the build's version.
# usage: check_deb.sh BUILD_DIR VERSION WORK_DIR
set -uo pipefail
build=$1 version=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"; exit 1
fi
arch=$(dpkg --print-architecture)
deb="$work/velqo_${version}_${arch}.deb"
if [ ! -f "$deb" ]; then
  echo "no $(basename "$deb"); CPack made:"; ls "$work"; exit 1
fi
fail=0
files=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
for f in /usr/bin/velqo /usr/bin/velqo-cli /usr/bin/velqo-sim \
         /usr/share/applications/org.velqo.velqo.desktop \
         /usr/share/icons/hicolor/scalable/apps/velqo.svg \
         /usr/share/icons/hicolor/48x48/apps/velqo.png \
         /usr/share/icons/hicolor/256x256/apps/velqo.png \
         /usr/share/metainfo/org.velqo.velqo.metainfo.xml \
         /usr/share/man/man1/velqo.1.gz /usr/share/man/man1/velqo-cli.1.gz \
         /usr/share/man/man1/velqo-sim.1.gz \
         /usr/share/doc/velqo/copyright /usr/share/doc/velqo/changelog.Debian.gz; do
  grep -qxF "$f" <<<"$files" || { echo "missing from the package: $f"; fail=1; }
done

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = velqo ] || { echo "Package: $(field Package)"; fail=1; }
[ "$(field Version)" = "$version" ] || { echo "Version: $(field Version), expected $version"; fail=1; }
[ "$(field Architecture)" = "$arch" ] || { echo "Architecture: $(field Architecture)"; fail=1; }
# Both languages of the window are named in the description.
grep -q "Chinese and in" <<<"$(field Description)" && grep -q "English" <<<"$(field Description)" ||
  { echo "Description names not both languages: $(field Description)"; fail=1; }
depends=$(field Depends)
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 libc6; do
  grep -qE "(^|, )$lib( |,|$)" <<<"$depends" || { echo "Depends lacks $lib: $depends"; fail=1; }
done

# The files themselves: icons at their sizes, the programs as packaged.
root="$work/root"
dpkg-deb -x "$deb" "$root"
for size in 48 256; do
  got=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8]==b"\x89PNG\r\n\x1a\n" else "not a PNG")' \
        "$root/usr/share/icons/hicolor/${size}x${size}/apps/velqo.png")
  [ "$got" = "${size}x${size}" ] || { echo "${size}x${size} icon is $got"; fail=1; }
done
for p in velqo velqo-cli velqo-sim; do
  # Without a display, as from a terminal; Qt's own notes go to stderr, the version to stdout.
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$p" --version 2>"$work/$p.stderr")
  [ "$out" = "$p $version" ] ||
    { echo "packaged $p --version: '$out' (stderr: $(cat "$work/$p.stderr"))"; fail=1; }
done
for m in velqo velqo-cli velqo-sim; do
  gzip -dc "$root/usr/share/man/man1/$m.1.gz" | head -1 | grep -qF "$version" ||
    { echo "$m.1.gz: no version $version in its title"; fail=1; }
done
desktop-file-validate "$root/usr/share/applications/org.velqo.velqo.desktop" || fail=1
# The changelog's newest entry is this version; the copyright file is machine-readable.
top=$(gzip -dc "$root/usr/share/doc/velqo/changelog.Debian.gz" |
      dpkg-parsechangelog -l - -S Version 2>&1)
[ "$top" = "$version" ] || { echo "changelog.Debian.gz: newest entry '$top', package $version"; fail=1; }
head -1 "$root/usr/share/doc/velqo/copyright" |
  grep -qF "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
  { echo "copyright: not in the machine-readable format"; fail=1; }
# The manual page gives the engine's resend time and send limits (from src/link/engine.h).
man=$(gzip -dc "$root/usr/share/man/man1/velqo-cli.1.gz")
for fact in "sent again 1200 ms after it left the port" "at most 5 times" "at most 3 times"; do
  tr '\n' ' ' <<<"$man" | grep -qF "$fact" || { echo "velqo-cli.1: no '$fact'"; fail=1; }
done

echo "$(basename "$deb"): $(wc -l <<<"$files") entries, Depends: $depends"
exit $fail
