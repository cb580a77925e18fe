// x11-shot OUT.png: writes the whole screen of the display named by DISPLAY as a PNG, so
// that an editor shown by another program (a host such as jalv) can be looked at.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    // Exit status 2 for wrong usage, 1 for any failure to open, read or write.
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: x11-shot OUT.png\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display)
    {
        std::fprintf(stderr, "x11-shot: cannot open the display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    // The root window's attributes give the screen's size.
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
    {
        XCloseDisplay(display);
        std::fprintf(stderr, "x11-shot: cannot read the screen\n");
        return 1;
    }
    std::vector<std::uint8_t> rgb;
    // Three bytes per pixel, row after row.
    rgb.reserve(static_cast<std::size_t>(attributes.width) * static_cast<std::size_t>(attributes.height) * 3);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
        {
            // Each pixel is split as 0xRRGGBB; the casts keep one byte each.
            const unsigned long p = XGetPixel(image, x, y);
            rgb.push_back(static_cast<std::uint8_t>(p >> 16));
            rgb.push_back(static_cast<std::uint8_t>(p >> 8));
            rgb.push_back(static_cast<std::uint8_t>(p));
        }
    // The image and the connection are released before writing, since only rgb is needed from here
    // on.
    XDestroyImage(image);
    XCloseDisplay(display);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(attributes.width);
    png.height = static_cast<png_uint_32>(attributes.height);
    png.format = PNG_FORMAT_RGB;
    // The row stride is width * 3; a zero return from libpng means the file was not written.
    if (!png_image_write_to_file(&png, argv[1], 0, rgb.data(), attributes.width * 3, nullptr))
    {
        std::fprintf(stderr, "x11-shot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
