#!/usr/bin/env bash
# Runs scripts/package on the finished build and checks the package: the files an installed
# program needs, and Depends that name the Qt libraries and the platform plugin.
# usage: package_test.sh SOURCE_DIR BUILD_DIR APP_ID VERSION
set -euo pipefail
top=$1 build=$2 id=$3 version=$4
fail() { echo "FAIL: $*" >&2; exit 1; }

QUORVANE_BUILD_DIR="$build" bash "$top/scripts/package" --no-build
deb="$build/quorvane_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb"

contents="$(dpkg-deb --contents "$deb" | awk '{print $6}')"
for path in ./usr/bin/quorvane ./usr/bin/quorvane-cli ./usr/lib/quorvane/quorvane-gdal.so \
    ./usr/lib/quorvane/quorvane-cli-commands.so ./usr/lib/quorvane/quorvane-window.so \
    "./usr/share/applications/$id.desktop" "./usr/share/metainfo/$id.metainfo.xml" \
    "./usr/share/icons/hicolor/scalable/apps/$id.svg" "./usr/share/icons/hicolor/64x64/apps/$id.png" \
    ./usr/share/man/man1/quorvane.1.gz ./usr/share/man/man1/quorvane-cli.1.gz \
    ./usr/share/doc/quorvane/copyright ./usr/share/doc/quorvane/changelog.gz \
    "./usr/share/mime/packages/$id.xml" ./usr/share/bash-completion/completions/quorvane-cli \
    ./usr/share/quorvane/guide/index.html ./usr/share/quorvane/guide/docs/images/statistics.png; do
    grep -qx -- "$path" <<<"$contents" || fail "the package lacks $path"
done
if grep -v '^\./usr/' <<<"$contents" | grep -qv '^\./$'; then
    fail "the package installs outside /usr"
fi

depends="$(dpkg-deb --field "$deb" Depends)"
for needed in libqt6widgets6 libqt6serialport6 libqt6datavisualization6 qt6-qpa-plugins libc6; do
    grep -q "\b$needed\b" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
# GDAL comes in through the GIS plugin.
grep -q '\blibgdal[0-9]' <<<"$depends" || fail "Depends lacks GDAL: $depends"
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "the package's version"
grep -q '\bxdg-utils\b' <<<"$(dpkg-deb --field "$deb" Recommends)" || fail "Recommends lacks xdg-utils"
description="$(dpkg-deb --field "$deb" Description)"
for topic in "Tools windows" export report "Site files" "user guide"; do
    grep -qi "$topic" <<<"$description" || fail "the description does not mention $topic"
done
# The help of the packaging script is answered without starting a build.
# (Read whole first: grep -q stops reading at its match, and the script's next write would
# then end it with SIGPIPE.)
usage="$(bash "$top/scripts/package" --help)" || fail "scripts/package --help failed"
grep -q '^Usage: scripts/package \[--no-build\]' <<<"$usage" || fail "scripts/package --help"
echo "checked $deb"
