#!/usr/bin/env bash
# A program answers --help and --version (exit 0, the version of the build) where there is no
# display (a terminal, a package's build), and every option its --help names is in its manual
# page.
# usage: check_program_docs.sh PROGRAM MANPAGE VERSION
set -uo pipefail
prog=$1 man=$2 version=$3
name=$(basename "$prog")
fail=0
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)

help=$("${nodisplay[@]}" "$prog" --help 2>&1); rc=$?
if [ $rc -ne 0 ] || [ -z "$help" ]; then
  echo "$name --help: exit $rc, ${#help} bytes of text"; fail=1
fi
ver=$("${nodisplay[@]}" "$prog" --version 2>&1); rc=$?
if [ $rc -ne 0 ] || ! grep -qxF "$name $version" <<<"$ver"; then
  echo "$name --version: exit $rc, printed '$ver', expected '$name $version'"; fail=1
fi
if ! head -1 "$man" | grep -qF "$version"; then
  echo "$man: its title line does not carry the version $version"; fail=1
fi

# An option is a - or -- word not inside another word (user-program, 0x-hex are not options).
options=$(grep -oE '(^|[^A-Za-z0-9-])--?[A-Za-z][A-Za-z0-9-]*' <<<"$help" |
          sed -E 's/^[^-]+//' | sort -u)
if [ -z "$options" ]; then
  echo "$name --help names no option"; fail=1
fi
# troff writes a dash as \-
page=$(sed 's/\\-/-/g' "$man")
for o in $options; do
  if ! grep -qE -- "(^|[^A-Za-z0-9-])${o}([^A-Za-z0-9-]|$)" <<<"$page"; then
    echo "$name: --help names $o, $man does not"; fail=1
  fi
done
echo "$name: $(wc -w <<<"$options") options of --help checked against $(basename "$man")"
exit $fail
