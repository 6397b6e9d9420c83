#!/bin/bash
# Writes the images of the news kit's own application into
# resources/BrivoKitResources.bundle at 1x and 2x: the bar buttons (white
# glyphs of Adwaita's symbolic icons, Debian's adwaita-icon-theme, CC-BY-SA
# 3.0 / LGPL-3), the side menu's backdrop "Light.png" and the notification
# icon "icon.png", drawn with librsvg (scripts/render-svg.py). The PNGs are
# kept in git; run this again only to change them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kit=$root/resources/BrivoKitResources.bundle
icons=/usr/share/icons/Adwaita/scalable
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

render() {
    python3 "$root/scripts/render-svg.py" "$1" "$2.png" "$3" "$4"
    python3 "$root/scripts/render-svg.py" "$1" "$2@2x.png" $(($3 * 2)) $(($4 * 2))
}

# glyph ICON COLOUR BOX SIZE: every path of the 16x16 symbolic icon, in one
# colour, centred in a BOX x BOX square at SIZE points.
glyph() {
    python3 - "$icons/$1" "$2" "$3" "$4" <<'PY'
import re, sys
path, colour, box, size = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4])
text = open(path).read()
ds = re.findall(r'<path[^>]*?\sd="([^"]+)"', text)
offset, scale = (box - size) / 2, size / 16
print(f'<svg xmlns="http://www.w3.org/2000/svg" width="{box:g}" height="{box:g}" viewBox="0 0 {box:g} {box:g}">')
print(f'  <g transform="translate({offset:g} {offset:g}) scale({scale:g})" fill="{colour}">')
for d in ds:
    print(f'    <path d="{d}"/>')
print('  </g>\n</svg>')
PY
}

# The bar buttons: white on the bar's colour, 30 points square.
for pair in btn_menu:actions/open-menu-symbolic.svg btn_profil:status/avatar-default-symbolic.svg \
            btn_search:actions/system-search-symbolic.svg btn_share:actions/send-to-symbolic.svg \
            btn_comment:actions/chat-message-new-symbolic.svg btn_compose:actions/document-edit-symbolic.svg \
            btn_settings:emblems/emblem-system-symbolic.svg; do
    name=${pair%%:*}
    glyph "${pair#*:}" "#ffffff" 30 18 >"$work/$name.svg"
    render "$work/$name.svg" "$kit/$name" 30 30
done

# The backdrop behind the side menu: a dark grey that lightens towards the top left.
cat >"$work/light.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="375" height="667">
  <defs>
    <radialGradient id="g" cx="0.2" cy="0.15" r="1.1">
      <stop offset="0" stop-color="#5a5d5d"/>
      <stop offset="1" stop-color="#1e1f1f"/>
    </radialGradient>
  </defs>
  <rect width="375" height="667" fill="url(#g)"/>
</svg>
SVG
render "$work/light.svg" "$kit/Light" 375 667

# The notification icon: the white feed glyph on the application's green.
glyph actions/chat-message-new-symbolic.svg "#ffffff" 60 36 | sed 's|<g |<rect width="60" height="60" rx="12" fill="#8ab824"/>\n  <g |' >"$work/icon.svg"
render "$work/icon.svg" "$kit/icon" 60 60
