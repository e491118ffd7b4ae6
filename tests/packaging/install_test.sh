#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR under /usr and checks what a desktop and a
# user meet there: the menu entry and the software-centre entry validate, the icon, the
# manual pages and the two programs, which print their versions.
# usage: install_test.sh BUILD_DIR APP_ID VERSION
set -euo pipefail
build=$1 id=$2 version=$3
dest="$(mktemp -d)"
trap 'rm -rf "$dest"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null
usr="$dest/usr"

desktop="$usr/share/applications/$id.desktop"
metainfo="$usr/share/metainfo/$id.metainfo.xml"
desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
appstreamcli validate --no-net "$metainfo" || fail "the metainfo file does not validate"
grep -qx "<launchable type=\"desktop-id\">$id.desktop</launchable>" <(sed 's/^ *//' "$metainfo") ||
    fail "the metainfo file does not launch $id.desktop"

# The entry starts the installed program in a folder of its own, and its icon is installed.
exec_line="$(sed -n 's/^Exec=//p' "$desktop")"
[ "$exec_line" = 'quorvane --workdir "~/Quorvane" %f' ] || fail "unexpected Exec line: $exec_line"
# The file types it opens are installed and taken by the MIME database.
xmllint --noout "$usr/share/mime/packages/$id.xml" || fail "the MIME types are not valid XML"
cp /usr/share/mime/packages/freedesktop.org.xml "$usr/share/mime/packages/"
update-mime-database "$usr/share/mime" || fail "update-mime-database refuses the MIME types"
grep -q 'application/x-quorvane-site:\*\.qvsite' "$usr/share/mime/globs2" || fail "no glob for site files"
for type in $(sed -n 's/^MimeType=//p' "$desktop" | tr ';' ' '); do
    [ -f "$usr/share/mime/${type}.xml" ] || fail "the entry opens $type, which is not installed"
done
[ -s "$usr/share/bash-completion/completions/quorvane-cli" ] || fail "no bash completion"
grep -q 'Site mosaic' "$usr/share/quorvane/guide/index.html" || fail "no user guide"
[ -x "$usr/bin/quorvane" ] || fail "quorvane is not installed"
[ "$(sed -n 's/^Icon=//p' "$desktop")" = "$id" ] || fail "the entry names another icon"
grep -q '<svg' "$usr/share/icons/hicolor/scalable/apps/$id.svg" || fail "no SVG icon"
for side in 32 64 128 256; do
    png="$usr/share/icons/hicolor/${side}x${side}/apps/$id.png"
    file "$png" | grep -q "PNG image data, $side x $side," || fail "$png: $(file -b "$png" 2>&1)"
done

for page in quorvane quorvane-cli; do
    gz="$usr/share/man/man1/$page.1.gz"
    gzip -t "$gz" || fail "$gz is not gzip data"
    text="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$gz" 2>"$dest/man.err")"
    [ ! -s "$dest/man.err" ] || fail "$page(1): $(cat "$dest/man.err")"
    grep -q "^NAME" <<<"$text" || fail "$page(1) has no NAME section"
done
# The command-line page documents every command the program lists.
cli_page="$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$usr/share/man/man1/quorvane-cli.1.gz")"
for command in $("$usr/bin/quorvane-cli" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z0-9-]*\).*/\1/p'); do
    grep -q "quorvane-cli $command " <<<"$cli_page" || fail "quorvane-cli(1) lacks the command $command"
done

[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$usr/bin/quorvane" --version)" = "quorvane (Quorvane) $version" ] ||
    fail "quorvane --version"
[ "$("$usr/bin/quorvane-cli" --version)" = "quorvane-cli (Quorvane) $version" ] || fail "quorvane-cli --version"
[ -s "$usr/share/doc/quorvane/copyright" ] || fail "no copyright file"
# The GIS formats and the companion's exports come from the installed plugins, found from the
# programs' own folder.
printf '5,0,7\r\n0,9\r\n' >"$dest/survey.txt"
"$usr/bin/quorvane-cli" export "$dest/survey.txt" -o "$dest/survey.tif" >/dev/null ||
    fail "the installed quorvane-cli cannot write a GeoTIFF"
[ -s "$dest/survey.tif" ] || fail "no GeoTIFF from the installed quorvane-cli"
echo "installed and checked under $usr"
