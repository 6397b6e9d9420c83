#!/bin/bash
# Writes the news kit's images (resources/BrivoKitResources.bundle and the
# article placeholder of the main bundle) at 1x and 2x from Adwaita's
# symbolic icons (Debian's adwaita-icon-theme) with librsvg (scripts/render-svg.py).
# The PNGs are kept in git; run this again only to change them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kit=$root/resources/BrivoKitResources.bundle
icons=/usr/share/icons/Adwaita/scalable
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# render SVG OUT WIDTH HEIGHT: OUT.png at 1x and OUT@2x.png at 2x.
render() {
    python3 "$root/scripts/render-svg.py" "$1" "$2.png" "$3" "$4"
    python3 "$root/scripts/render-svg.py" "$1" "$2@2x.png" $(($3 * 2)) $(($4 * 2))
}

# An Adwaita symbolic icon in one colour, centred with a margin in a box.
# icon NAME COLOUR BOX GLYPH -> an SVG on stdout.
icon() {
    local path
    path=$(sed -n 's/.*<path d="\([^"]*\)".*/\1/p' "$icons/$1" | head -1)
    local offset
    offset=$(awk "BEGIN { print ($3 - $4) / 2 }")
    local scale
    scale=$(awk "BEGIN { print $4 / 16 }")
    cat <<SVG
<svg xmlns="http://www.w3.org/2000/svg" width="$3" height="$3" viewBox="0 0 $3 $3">
  <g transform="translate($offset $offset) scale($scale)"><path d="$path" fill="$2"/></g>
</svg>
SVG
}

# The back button of the navigation bar: a white chevron on the bar's colour.
icon actions/go-previous-symbolic.svg "#ffffff" 30 18 >"$work/back.svg"
render "$work/back.svg" "$kit/btn_back" 30 30

# The header's pressed look: a translucent grey laid over the picture.
cat >"$work/highlight.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" fill="#000000" fill-opacity="0.25"/></svg>
SVG
render "$work/highlight.svg" "$kit/highlighted_view" 8 8

# The picture shown while an article's image loads or when it has none:
# a light grey square with a grey picture glyph in its middle.
path=$(sed -n 's/.*<path d="\([^"]*\)".*/\1/p' "$icons/mimetypes/image-x-generic-symbolic.svg" | sed 's/^m /M /' | tr '\n' ' ')
cat >"$work/placeholder.svg" <<SVG
<svg xmlns="http://www.w3.org/2000/svg" width="152" height="152">
  <rect width="152" height="152" fill="#f5f5f5"/>
  <g transform="translate(52 52) scale(3)"><path d="$path" fill="#c8c8c8"/></g>
</svg>
SVG
render "$work/placeholder.svg" "$root/resources/placeholder-152x152" 152 152
