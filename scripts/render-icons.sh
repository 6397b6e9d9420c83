#!/usr/bin/env bash
# Renders the radio screens' icons from Adwaita's symbolic SVGs (Debian's
# adwaita-icon-theme, CC-BY-SA 3.0 / LGPL-3) into resources/<name>.png and
# <name>@2x.png, recoloured for the screens. The PNGs are committed; run this
# again after changing the table below. Needs gdk-pixbuf with its SVG loader
# (librsvg2-common) and a C compiler.
set -euo pipefail
cd "$(dirname "$0")/.."
icons=/usr/share/icons/Adwaita/scalable
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/render.c" <<'C'
/* render SVG OUT SIZE_PX RRGGBB [BG_RRGGBB ICON_FRACTION]: the SVG's shape,
 * recoloured, on a transparent square, or centred on a plain square. */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <stdio.h>
#include <stdlib.h>
static void rgb(const char *hex, int *r, int *g, int *b) {
    unsigned v = (unsigned)strtoul(hex, NULL, 16);
    *r = (v >> 16) & 255; *g = (v >> 8) & 255; *b = v & 255;
}
int main(int argc, char **argv) {
    if (argc < 5) return 2;
    int size = atoi(argv[3]);
    int fr, fg, fb; rgb(argv[4], &fr, &fg, &fb);
    int icon = argc >= 7 ? (int)(size * atof(argv[6])) : size;
    GError *error = NULL;
    GdkPixbuf *shape = gdk_pixbuf_new_from_file_at_size(argv[1], icon, icon, &error);
    if (!shape) { fprintf(stderr, "%s: %s\n", argv[1], error->message); return 1; }
    GdkPixbuf *out = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size, size);
    int br = 0, bg = 0, bb = 0, ba = 0;
    if (argc >= 7) { rgb(argv[5], &br, &bg, &bb); ba = 255; }
    int ox = (size - gdk_pixbuf_get_width(shape)) / 2, oy = (size - gdk_pixbuf_get_height(shape)) / 2;
    int n = gdk_pixbuf_get_n_channels(shape);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            guchar *d = gdk_pixbuf_get_pixels(out) + y * gdk_pixbuf_get_rowstride(out) + x * 4;
            int a = 0, sx = x - ox, sy = y - oy;
            if (sx >= 0 && sy >= 0 && sx < gdk_pixbuf_get_width(shape) && sy < gdk_pixbuf_get_height(shape))
                a = n == 4 ? gdk_pixbuf_get_pixels(shape)[sy * gdk_pixbuf_get_rowstride(shape) + sx * 4 + 3] : 255;
            /* the shape over the background, straight alpha */
            int oa = a + ba * (255 - a) / 255;
            d[0] = oa ? (fr * a + br * ba * (255 - a) / 255) / oa : 0;
            d[1] = oa ? (fg * a + bg * ba * (255 - a) / 255) / oa : 0;
            d[2] = oa ? (fb * a + bb * ba * (255 - a) / 255) / oa : 0;
            d[3] = oa;
        }
    if (!gdk_pixbuf_save(out, argv[2], "png", &error, NULL)) { fprintf(stderr, "%s\n", error->message); return 1; }
    return 0;
}
C
cc -O1 -o "$work/render" "$work/render.c" $(pkg-config --cflags --libs gdk-pixbuf-2.0)

# name           svg                                         points colour  [background fraction]
render() {
    local name=$1 svg=$2 points=$3 colour=$4
    shift 4
    for scale in 1 2; do
        local suffix=""
        [[ $scale == 2 ]] && suffix="@2x"
        "$work/render" "$icons/$svg" "resources/$name$suffix.png" $((points * scale)) "$colour" "$@"
    done
}
render btn_back actions/go-previous-symbolic.svg 22 FFFFFF
render btn_share actions/send-to-symbolic.svg 22 FFFFFF
render btn_play actions/media-playback-start-symbolic.svg 32 FFFFFF
render btn_stop actions/media-playback-stop-symbolic.svg 32 FFFFFF
render current_track_placeholder mimetypes/audio-x-generic-symbolic.svg 160 707070 2E2E2E 0.45
render btn_pause actions/media-playback-pause-symbolic.svg 32 FFFFFF
# The radio and show image placeholder: grey on the image views' dark grey.
render img_logo mimetypes/audio-x-generic-symbolic.svg 64 707070 2E2E2E 0.5

# The picker's selection mark (13 x 6 points): the middle rows of the
# pan-down chevron in the bar's red.
cat >"$work/crop.c" <<'C'
/* crop IN OUT Y HEIGHT: the rows Y .. Y+HEIGHT-1 of IN, full width. */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <stdio.h>
#include <stdlib.h>
int main(int argc, char **argv) {
    if (argc < 5) return 2;
    GError *error = NULL;
    GdkPixbuf *in = gdk_pixbuf_new_from_file(argv[1], &error);
    if (!in) { fprintf(stderr, "%s: %s\n", argv[1], error->message); return 1; }
    GdkPixbuf *out = gdk_pixbuf_new_subpixbuf(in, 0, atoi(argv[3]), gdk_pixbuf_get_width(in), atoi(argv[4]));
    if (!gdk_pixbuf_save(out, argv[2], "png", &error, NULL)) { fprintf(stderr, "%s\n", error->message); return 1; }
    return 0;
}
C
cc -O1 -o "$work/crop" "$work/crop.c" $(pkg-config --cflags --libs gdk-pixbuf-2.0)
for scale in 1 2; do
    suffix=""
    [[ $scale == 2 ]] && suffix="@2x"
    "$work/render" "$icons/ui/pan-down-symbolic.svg" "$work/chevron.png" $((13 * scale)) D30F26
    "$work/crop" "$work/chevron.png" "resources/icn-selected$suffix.png" $((4 * scale)) $((6 * scale))
done
# The application shell: the menu button, the wrappers' bar buttons, the
# engagement agent's notification icon and the launch image of the loading
# and error screens (the radio's mark, grey on the screens' dark grey).
render btn_menu actions/open-menu-symbolic.svg 22 FFFFFF
render btn_comment actions/chat-message-new-symbolic.svg 22 FFFFFF
render btn_compose actions/document-edit-symbolic.svg 22 FFFFFF
render btn_settings emblems/emblem-system-symbolic.svg 22 FFFFFF
render icon mimetypes/audio-x-generic-symbolic.svg 60 FFFFFF D30F26 0.6
render launch_image mimetypes/audio-x-generic-symbolic.svg 180 707070 333333 0.5
echo "icons written to resources/"
