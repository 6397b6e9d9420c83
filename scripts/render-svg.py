#!/usr/bin/env python3
"""render-svg.py IN.svg OUT.png WIDTH HEIGHT: draws an SVG into a PNG of that
many pixels with librsvg and Cairo (the runtime libraries, through ctypes, so
that no command-line tool or Python binding is needed)."""
import ctypes
import sys


class Rect(ctypes.Structure):
    _fields_ = [("x", ctypes.c_double), ("y", ctypes.c_double),
                ("width", ctypes.c_double), ("height", ctypes.c_double)]


def main():
    source, target, width, height = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    rsvg = ctypes.CDLL("librsvg-2.so.2")
    cairo = ctypes.CDLL("libcairo.so.2")
    rsvg.rsvg_handle_new_from_file.restype = ctypes.c_void_p
    rsvg.rsvg_handle_new_from_file.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
    rsvg.rsvg_handle_render_document.argtypes = [ctypes.c_void_p, ctypes.c_void_p,
                                                 ctypes.POINTER(Rect), ctypes.c_void_p]
    cairo.cairo_image_surface_create.restype = ctypes.c_void_p
    cairo.cairo_create.restype = ctypes.c_void_p
    cairo.cairo_create.argtypes = [ctypes.c_void_p]
    cairo.cairo_surface_write_to_png.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    cairo.cairo_surface_write_to_png.restype = ctypes.c_int
    cairo.cairo_destroy.argtypes = [ctypes.c_void_p]
    cairo.cairo_surface_destroy.argtypes = [ctypes.c_void_p]
    handle = rsvg.rsvg_handle_new_from_file(source.encode(), None)
    if not handle:
        sys.exit("cannot read " + source)
    surface = cairo.cairo_image_surface_create(0, width, height)  # ARGB32
    context = cairo.cairo_create(surface)
    viewport = Rect(0, 0, width, height)
    if not rsvg.rsvg_handle_render_document(handle, context, ctypes.byref(viewport), None):
        sys.exit("cannot draw " + source)
    cairo.cairo_destroy(context)
    if cairo.cairo_surface_write_to_png(surface, target.encode()) != 0:
        sys.exit("cannot write " + target)
    cairo.cairo_surface_destroy(surface)


main()
