// ryx_test_wm.h - talking to a window manager the way other programs do (EWMH): whether one runs,
// and a request to maximise or restore a window, as a taskbar or `xdotool windowstate` sends it.
// Xlib only: the Windows tests' host tool (platform/windows) sends the same request to a program
// under Wine.
#ifndef RYX_TEST_WM_H
#define RYX_TEST_WM_H

#include <X11/Xatom.h>
#include <X11/Xlib.h>

// The window a manager names on the root window while it runs (_NET_SUPPORTING_WM_CHECK), or 0.
inline Window ryx_test_wm_check(Display* display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window found = 0;
    XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                       &format, &count, &after, &data);
    if (data && count == 1 && format == 32)
        found = *reinterpret_cast<const Window*>(data);
    if (data)
        XFree(data);
    return found;
}

// A manager that ends leaves its check on the root window: cleared, the next program sees no
// manager, and the next manager's check is the only one to wait for.
inline void ryx_test_clear_wm_check(Display* display)
{
    XDeleteProperty(display, DefaultRootWindow(display),
                    XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False));
    XSync(display, False);
}

// Asks the manager to maximise window both ways (on) or to restore it.
inline void ryx_test_ask_maximised(Display* display, Window window, bool on)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = on ? 1 : 0; // _NET_WM_STATE_ADD or _REMOVE
    event.xclient.data.l[1] =
        static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    event.xclient.data.l[2] =
        static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    event.xclient.data.l[3] = 1; // from an application
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

#endif // RYX_TEST_WM_H
