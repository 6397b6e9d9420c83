#!/usr/bin/env bash
# Writes the applications' screenshots, which their AppStream metadata name
# once published at KESTREL_APPSTREAM_SCREENSHOTS_URL
# (radio/app/diz.tenvora.kestrelradio.metainfo.xml.in and its news sibling),
# into tools/devserver/data/appstream/, where the development server serves
# them: each a screen drawn headless by kestrel-screens against the
# development server, in a home of its own (no store of an earlier run). The
# PNGs are kept in git; run this again only to change them, after a build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
screens="$root/${KESTREL_BUILD_DIR:-build}/tools/screens/kestrel-screens"
out="$root/tools/devserver/data/appstream"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

shot() {  # shot SCREEN FILE: the screen, six seconds after it opened (the stream plays, the lists are read)
    HOME="$home" XDG_CACHE_HOME="$home/cache" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
        "$screens" "$1" --snapshot "$out/$2.png" --wait 6
}
shot KRHomeViewController kestrel-radio-home
shot KRWhatTrackViewController kestrel-radio-history
shot BCListArticlesViewController kestrel-news-articles
shot BCDossierViewController kestrel-news-dossier
echo "screenshots written to $out"
