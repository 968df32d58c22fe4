// What the wizard's tests ask of the X display:
//   xprobe windows            one line per mapped top-level window: WxH+X+Y name
//   xprobe shot FILE [NAME]   the window NAME (default: the whole screen) as a PNG
//   xprobe close NAME         what a window manager does for the close button
//   xprobe pixel NAME X Y     the colour at (X, Y) in the window, as RRGGBB
//   xprobe class NAME         the window's WM_CLASS: instance and class
//   xprobe wm                 exits 0 once a window manager manages the screen
//   xprobe changed A B Y0 Y1  where two PNGs differ between rows Y0 and Y1:
//                             X Y W H of the smallest box that holds it, or none
// Under a window manager a window is its frame's child: it is found inside
// the frame, with its place on the screen.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One on-screen window as TopLevels saw it; Find picks one by name and the commands work from that
// snapshot, so a window that moves afterwards is still read at its old place. The id is the
// application's own window, not the frame, while x and y are the place of its inner top-left
// corner on the whole screen.
struct TopLevel {
    Window id;
    int x, y, width, height;
    std::string name;
};

// Gives the UTF-8 _NET_WM_NAME, or the older WM_NAME when that is missing, empty or of another
// type; a window with neither yields an empty string, which ClientOf reads as "not an application
// window".
std::string NameOf(Display* display, Window window)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    std::string name;
    // The length counts 32-bit units, so 1024 allows up to 4096 bytes of name; anything beyond is
    // cut off.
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

// Window managers put WM_STATE on the client windows they manage, so its presence tells a client
// from a frame even when the client has no name.
bool HasWmState(Display* display, Window window)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    // Asks for zero bytes, since only the property's existence matters: the type comes back as
    // None when the window has no such property.
    const bool has = XGetWindowProperty(display, window, wmState, 0, 0, False, AnyPropertyType, &type, &format,
                                        &count, &after, &data) == Success &&
                     type != None;
    if (data) XFree(data);
    return has;
}

// The application's window inside a window manager's frame, or the frame
// itself when there is none.
Window ClientOf(Display* display, Window frame)
{
    // Ends the recursion: a window with WM_STATE or a name is taken as it is and its children are
    // not searched.
    if (HasWmState(display, frame) || !NameOf(display, frame).empty()) return frame;
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window client = 0;
    if (XQueryTree(display, frame, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !client; ++i) {
            // The nested call hands back its own argument when it finds nothing, so the result has
            // to be tested again before it counts as a client; the first match ends the loop.
            const Window inside = ClientOf(display, children[i]);
            if (HasWmState(display, inside) || !NameOf(display, inside).empty()) client = inside;
        }
    }
    if (children) XFree(children);
    return client ? client : frame;
}

// Walks the root's children from the bottom of the stack to the top, which is also the order of
// the result.
std::vector<TopLevel> TopLevels(Display* display)
{
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    std::vector<TopLevel> windows;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        // Unmapped windows are left out here, before any search for a client inside them.
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        const Window client = ClientOf(display, children[i]);
        XWindowAttributes inside;
        int x = 0, y = 0;
        Window child;
        // A client's own attributes give its position relative to its parent, so its corner is
        // translated to the root instead. With borderless windows, a frame at (100, 80) holding a
        // client at (5, 25) gives (105, 105).
        if (!XGetWindowAttributes(display, client, &inside) ||
            !XTranslateCoordinates(display, client, DefaultRootWindow(display), 0, 0, &x, &y, &child))
            continue;
        windows.push_back({client, x, y, inside.width, inside.height, NameOf(display, client)});
    }
    if (children) XFree(children);
    return windows;
}

// The name must match exactly, and of several equal names the lowest in the stack wins. The result
// points into the caller's vector, which must outlive it unchanged.
const TopLevel* Find(const std::vector<TopLevel>& windows, const char* name)
{
    for (const TopLevel& window : windows) {
        if (window.name == name) return &window;
    }
    std::fprintf(stderr, "xprobe: no window named '%s'\n", name);
    return nullptr;
}

// Reads from the root window, so whatever covers the window appears in the picture too. A null
// window means the whole screen.
int Shot(Display* display, const char* file, const TopLevel* window)
{
    const Window root = DefaultRootWindow(display);
    XWindowAttributes screen;
    XGetWindowAttributes(display, root, &screen);
    int x = 0, y = 0, width = screen.width, height = screen.height;
    if (window) x = window->x, y = window->y, width = window->width, height = window->height;

    // The X server refuses a rectangle that reaches beyond the root, so the window has to lie
    // wholly on the screen.
    XImage* image = XGetImage(display, root, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return 1;
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const unsigned long pixel = XGetPixel(image, col, row);
            // Rows may be padded, so the row offset uses the stride and not width * 3: with a
            // stride of 16, row 2, column 1 starts at byte 35.
            guchar* out = pixels + row * stride + col * 3;
            // The fixed shifts expect red, green and blue in bits 16-23, 8-15 and 0-7: 0x123456
            // becomes 0x12, 0x34, 0x56.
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
    // Coordinates count from the window's own corner, so the last valid ones are width - 1 and
    // height - 1; outside them nothing is printed and the exit status is 1.
    if (x < 0 || y < 0 || x >= window.width || y >= window.height) return 1;
    XImage* image = XGetImage(display, DefaultRootWindow(display), window.x + x, window.y + y, 1, 1, AllPlanes,
                              ZPixmap);
    if (!image) return 1;
    // The mask drops any bits above the 24 of colour: 0xFF336699 prints as 336699.
    std::printf("%06lX\n", XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return 0;
}

// Asks the application to close its window by the WM_DELETE_WINDOW protocol; nothing is destroyed
// from here, and the application may still refuse or show a question.
int Close(Display* display, const TopLevel& window)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window.id;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(display, window.id, False, NoEventMask, &event);
    // Sends the buffered request and waits for the server to handle it before main closes the
    // connection; it does not wait for the application's reaction.
    XSync(display, False);
    return 0;
}

int Class(Display* display, const TopLevel& window)
{
    XClassHint hint = {};
    if (!XGetClassHint(display, window.id, &hint)) return 1;
    std::printf("%s %s\n", hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : "");
    // Xlib allocates the two strings separately, so each is freed by itself.
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return 0;
}

bool accessRefused = false;

// Stands in for Xlib's default handler, which would end the process on the very BadAccess that
// WindowManagerRuns hopes to see.
int NoteAccessRefused(Display*, XErrorEvent* error)
{
    if (error->error_code == BadAccess) accessRefused = true;
    return 0;
}

// Only one client may redirect the root window's children: the window
// manager, if there is one.
int WindowManagerRuns(Display* display)
{
    XSetErrorHandler(NoteAccessRefused);
    XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask);
    // Errors arrive asynchronously; without this round trip the flag could be read before the
    // server's refusal came in.
    XSync(display, False);
    // Gives the redirection up again if it was granted, so that a window manager can still take
    // it.
    XSelectInput(display, DefaultRootWindow(display), NoEventMask);
    XSync(display, False);
    // The result is an exit status, hence 0 for a refusal, meaning a manager is there.
    return accessRefused ? 0 : 1;
}

// Rows run from fromRow up to but not including toRow, and only the area both pictures share is
// compared. The status is 0 whether or not they differ; 1 means a picture could not be loaded.
int Changed(const char* before, const char* after, int fromRow, int toRow)
{
    GError* error = nullptr;
    GdkPixbuf* a = gdk_pixbuf_new_from_file(before, &error);
    // The second picture is loaded only after the first succeeded, so a null b covers both
    // failures and error holds just one of them.
    GdkPixbuf* b = a ? gdk_pixbuf_new_from_file(after, &error) : nullptr;
    if (!b) {
        std::fprintf(stderr, "xprobe: %s\n", error->message);
        g_error_free(error);
        if (a) g_object_unref(a);
        return 1;
    }
    const int width = std::min(gdk_pixbuf_get_width(a), gdk_pixbuf_get_width(b));
    const int height = std::min(gdk_pixbuf_get_height(a), gdk_pixbuf_get_height(b));
    // The box starts inside out, so the first differing pixel sets all four edges; right stays -1
    // when there is none.
    int left = width, top = height, right = -1, bottom = -1;
    for (int row = std::max(fromRow, 0); row < std::min(toRow, height); ++row) {
        for (int col = 0; col < width; ++col) {
            // Each picture uses its own stride and channel count, so one with alpha can be
            // compared with one without; alpha itself is ignored.
            const guchar* pa = gdk_pixbuf_get_pixels(a) + row * gdk_pixbuf_get_rowstride(a) +
                               col * gdk_pixbuf_get_n_channels(a);
            const guchar* pb = gdk_pixbuf_get_pixels(b) + row * gdk_pixbuf_get_rowstride(b) +
                               col * gdk_pixbuf_get_n_channels(b);
            if (pa[0] == pb[0] && pa[1] == pb[1] && pa[2] == pb[2]) continue;
            left = std::min(left, col), right = std::max(right, col);
            top = std::min(top, row), bottom = std::max(bottom, row);
        }
    }
    g_object_unref(a);
    g_object_unref(b);
    // Both edges are inclusive, hence the + 1: differences at (10, 5) and (14, 8) print "10 5 5
    // 4".
    if (right < 0)
        std::printf("none\n");
    else
        std::printf("%d %d %d %d\n", left, top, right - left + 1, bottom - top + 1);
    return 0;
}

}  // namespace

// Exits with 0 when the command worked, 1 when it failed or, for wm, found no manager, and 2 for
// wrong usage or no display.
int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xprobe: cannot open the display\n");
        return 2;
    }
    // Taken before the command is looked at, so even changed, which only reads files, needs a
    // display. The pointers from Find stay valid because this list lives unchanged until main
    // returns.
    const std::vector<TopLevel> windows = TopLevels(display);
    const std::string command = argc > 1 ? argv[1] : "";
    int status = 2;
    if (command == "windows" && argc == 2) {
        for (const TopLevel& w : windows)
            std::printf("%dx%d+%d+%d %s\n", w.width, w.height, w.x, w.y, w.name.c_str());
        status = 0;
    } else if (command == "shot" && (argc == 3 || argc == 4)) {
        const TopLevel* window = argc == 4 ? Find(windows, argv[3]) : nullptr;
        // An unknown name has to stop here, because Shot would take the null pointer as a request
        // for the whole screen.
        status = argc == 4 && !window ? 1 : Shot(display, argv[2], window);
    } else if (command == "close" && argc == 3) {
        const TopLevel* window = Find(windows, argv[2]);
        status = window ? Close(display, *window) : 1;
    } else if (command == "pixel" && argc == 5) {
        const TopLevel* window = Find(windows, argv[2]);
        status = window ? Pixel(display, *window, std::atoi(argv[3]), std::atoi(argv[4])) : 1;
    } else if (command == "class" && argc == 3) {
        const TopLevel* window = Find(windows, argv[2]);
        status = window ? Class(display, *window) : 1;
    } else if (command == "wm" && argc == 2) {
        status = WindowManagerRuns(display);
    } else if (command == "changed" && argc == 6) {
        status = Changed(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
    } else {
        std::fprintf(stderr,
                     "usage: xprobe windows | shot FILE [NAME] | close NAME | pixel NAME X Y | class NAME | wm | "
                     "changed A B Y0 Y1\n");
    }
    XCloseDisplay(display);
    return status;
}
