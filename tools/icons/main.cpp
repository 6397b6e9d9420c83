// kestrel-render-icon SOURCE.svg OUT.png SIZE: draws an application's SVG
// icon into a SIZE x SIZE PNG (gdk-pixbuf and its SVG loader), for the sizes
// of the icon theme the build installs. Exit status 1, with the reason,
// when the picture cannot be read or written.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: kestrel-render-icon SOURCE.svg OUT.png SIZE\n");
        return 2;
    }
    int size = std::atoi(argv[3]);
    if (size <= 0) {
        std::fprintf(stderr, "kestrel-render-icon: %s is no size\n", argv[3]);
        return 2;
    }
    GError* error = nullptr;
    GdkPixbuf* picture = gdk_pixbuf_new_from_file_at_scale(argv[1], size, size, FALSE, &error);
    if (!picture) {
        std::fprintf(stderr, "kestrel-render-icon: %s: %s\n", argv[1], error->message);
        g_error_free(error);
        return 1;
    }
    bool written = gdk_pixbuf_save(picture, argv[2], "png", &error, nullptr);
    g_object_unref(picture);
    if (!written) {
        std::fprintf(stderr, "kestrel-render-icon: %s: %s\n", argv[2], error->message);
        g_error_free(error);
        return 1;
    }
    return 0;
}
