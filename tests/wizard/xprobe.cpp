// What the wizard's tests ask of the X display:
//   xprobe windows            one line per mapped top-level window: WxH+X+Y name
//   xprobe shot FILE [NAME]   the window NAME (default: the whole screen) as a PNG
//   xprobe close NAME         what a window manager does for the close button
//   xprobe pixel NAME X Y     the colour at (X, Y) in the window, as RRGGBB
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct TopLevel {
    Window id;
    int x, y, width, height;
    std::string name;
};

std::string NameOf(Display* display, Window window)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    std::string name;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        name.assign(reinterpret_cast<char*>(data), count);
    }
    if (data) XFree(data);
    if (name.empty()) {
        char* plain = nullptr;
        if (XFetchName(display, window, &plain) && plain) name = plain;
        if (plain) XFree(plain);
    }
    return name;
}

std::vector<TopLevel> TopLevels(Display* display)
{
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    std::vector<TopLevel> windows;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        windows.push_back({children[i], attributes.x, attributes.y, attributes.width, attributes.height,
                           NameOf(display, children[i])});
    }
    if (children) XFree(children);
    return windows;
}

const TopLevel* Find(const std::vector<TopLevel>& windows, const char* name)
{
    for (const TopLevel& window : windows) {
        if (window.name == name) return &window;
    }
    std::fprintf(stderr, "xprobe: no window named '%s'\n", name);
    return nullptr;
}

int Shot(Display* display, const char* file, const TopLevel* window)
{
    const Window root = DefaultRootWindow(display);
    XWindowAttributes screen;
    XGetWindowAttributes(display, root, &screen);
    int x = 0, y = 0, width = screen.width, height = screen.height;
    if (window) x = window->x, y = window->y, width = window->width, height = window->height;

    XImage* image = XGetImage(display, root, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return 1;
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const unsigned long pixel = XGetPixel(image, col, row);
            guchar* out = pixels + row * stride + col * 3;
            out[0] = static_cast<guchar>((pixel & image->red_mask) >> 16);
            out[1] = static_cast<guchar>((pixel & image->green_mask) >> 8);
            out[2] = static_cast<guchar>(pixel & image->blue_mask);
        }
    }
    XDestroyImage(image);
    GError* error = nullptr;
    const bool saved = gdk_pixbuf_save(pixbuf, file, "png", &error, nullptr);
    if (!saved) {
        std::fprintf(stderr, "xprobe: %s\n", error->message);
        g_error_free(error);
    }
    g_object_unref(pixbuf);
    return saved ? 0 : 1;
}

int Pixel(Display* display, const TopLevel& window, int x, int y)
{
    if (x < 0 || y < 0 || x >= window.width || y >= window.height) return 1;
    XImage* image = XGetImage(display, DefaultRootWindow(display), window.x + x, window.y + y, 1, 1, AllPlanes,
                              ZPixmap);
    if (!image) return 1;
    std::printf("%06lX\n", XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return 0;
}

int Close(Display* display, const TopLevel& window)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window.id;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window.id, False, NoEventMask, &event);
    XSync(display, False);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xprobe: cannot open the display\n");
        return 2;
    }
    const std::vector<TopLevel> windows = TopLevels(display);
    const std::string command = argc > 1 ? argv[1] : "";
    int status = 2;
    if (command == "windows" && argc == 2) {
        for (const TopLevel& w : windows)
            std::printf("%dx%d+%d+%d %s\n", w.width, w.height, w.x, w.y, w.name.c_str());
        status = 0;
    } else if (command == "shot" && (argc == 3 || argc == 4)) {
        const TopLevel* window = argc == 4 ? Find(windows, argv[3]) : nullptr;
        status = argc == 4 && !window ? 1 : Shot(display, argv[2], window);
    } else if (command == "close" && argc == 3) {
        const TopLevel* window = Find(windows, argv[2]);
        status = window ? Close(display, *window) : 1;
    } else if (command == "pixel" && argc == 5) {
        const TopLevel* window = Find(windows, argv[2]);
        status = window ? Pixel(display, *window, std::atoi(argv[3]), std::atoi(argv[4])) : 1;
    } else {
        std::fprintf(stderr, "usage: xprobe windows | shot FILE [NAME] | close NAME | pixel NAME X Y\n");
    }
    XCloseDisplay(display);
    return status;
}
