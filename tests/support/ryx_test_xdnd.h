// ryx_test_xdnd.h - the source side of an XDND drag, enough to drop files on a window: it owns
// XdndSelection, sends XdndEnter and XdndPosition, drops once the target's XdndStatus accepts,
// answers the target's request for text/uri-list, and waits for XdndFinished. No pointer moves:
// a window manager and a real drag are not needed, only the messages between the two clients.
//
//     ryx_test_xdnd_source source;
//     source.start(xid, 10, 10, ryx_test_uri_list({"/tmp/a.png"}));
//     ... each frame: source.pump() until source.finished ...
//
// Its own X connection, pumped from the test's frames (one thread, like the program's poll).
// Xlib and the standard library only: the Windows tests' host tool (platform/windows) drops
// files on a program under Wine with it.
#ifndef RYX_TEST_XDND_H
#define RYX_TEST_XDND_H

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <string>
#include <vector>

// file:// URIs, one a line with CR LF as text/uri-list wants; every byte outside unreserved
// ASCII percent-encoded, as a file manager sends a non-ASCII name.
inline std::string ryx_test_uri_list(const std::vector<std::string>& paths)
{
    std::string list;
    for (const std::string& path : paths) {
        list += "file://";
        for (const char c : path) {
            const auto byte = static_cast<unsigned char>(c);
            const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                               (byte >= '0' && byte <= '9') || byte == '/' || byte == '.' ||
                               byte == '-' || byte == '_';
            if (plain) {
                list += c;
            } else {
                char escape[4];
                std::snprintf(escape, sizeof(escape), "%%%02X", byte);
                list += escape;
            }
        }
        list += "\r\n";
    }
    return list;
}

class ryx_test_xdnd_source
{
  public:
    ryx_test_xdnd_source()
    {
        display_ = XOpenDisplay(nullptr);
        if (!display_)
            return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        aware_ = atom("XdndAware");
        enter_ = atom("XdndEnter");
        position_ = atom("XdndPosition");
        status_ = atom("XdndStatus");
        drop_ = atom("XdndDrop");
        finished_ = atom("XdndFinished");
        selection_ = atom("XdndSelection");
        copy_ = atom("XdndActionCopy");
        uri_list_ = atom("text/uri-list");
    }
    ~ryx_test_xdnd_source()
    {
        if (display_) {
            XDestroyWindow(display_, window_);
            XCloseDisplay(display_);
        }
    }
    ryx_test_xdnd_source(const ryx_test_xdnd_source&) = delete;
    ryx_test_xdnd_source& operator=(const ryx_test_xdnd_source&) = delete;

    bool ok() const { return display_ != nullptr; }

    // The XDND version the target announces in XdndAware, 0 when it takes no drops.
    long target_version(Window target)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long version = 0;
        XGetWindowProperty(display_, target, aware_, 0, 1, False, XA_ATOM, &type, &format, &count,
                           &after, &data);
        if (data && count == 1 && format == 32)
            version = *reinterpret_cast<const long*>(data);
        if (data)
            XFree(data);
        return version;
    }

    // Enters target with the drag and moves over (x, y) of its content area.
    void start(Window target, int x, int y, const std::string& uri_list)
    {
        target_ = target;
        data_ = uri_list;
        XSetSelectionOwner(display_, selection_, window_, CurrentTime);
        send(enter_, {static_cast<long>(window_), 5L << 24, static_cast<long>(uri_list_), 0, 0});
        int root_x = 0, root_y = 0;
        Window child = 0;
        XTranslateCoordinates(display_, target, DefaultRootWindow(display_), x, y, &root_x, &root_y,
                              &child);
        send(position_, {static_cast<long>(window_), 0, (root_x << 16) | (root_y & 0xFFFF),
                         CurrentTime, static_cast<long>(copy_)});
        XFlush(display_);
    }

    // Handles what has arrived; true once the target said it has finished.
    bool pump()
    {
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == ClientMessage && event.xclient.message_type == status_) {
                accepted = (event.xclient.data.l[1] & 1) != 0;
                if (accepted && !dropped_) {
                    send(drop_, {static_cast<long>(window_), 0, CurrentTime, 0, 0});
                    dropped_ = true;
                }
            } else if (event.type == ClientMessage && event.xclient.message_type == finished_) {
                finished = true;
            } else if (event.type == SelectionRequest) {
                answer(event.xselectionrequest);
            }
            XFlush(display_);
        }
        return finished;
    }

    bool accepted = false;
    bool finished = false;

  private:
    Atom atom(const char* name) { return XInternAtom(display_, name, False); }

    void send(Atom type, std::vector<long> data)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = target_;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        for (size_t i = 0; i < 5; i++)
            event.xclient.data.l[i] = data[i];
        XSendEvent(display_, target_, False, NoEventMask, &event);
    }

    // The target converts XdndSelection to text/uri-list: the list goes into its property.
    void answer(const XSelectionRequestEvent& request)
    {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = None;
        if (request.target == uri_list_) {
            const Atom property = request.property ? request.property : request.target;
            XChangeProperty(display_, request.requestor, property, uri_list_, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(data_.data()),
                            static_cast<int>(data_.size()));
            reply.xselection.property = property;
        }
        XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
    }

    Display* display_ = nullptr;
    Window window_ = 0;
    Window target_ = 0;
    std::string data_;
    bool dropped_ = false;
    Atom aware_ = 0, enter_ = 0, position_ = 0, status_ = 0, drop_ = 0, finished_ = 0;
    Atom selection_ = 0, copy_ = 0, uri_list_ = 0;
};

#endif // RYX_TEST_XDND_H
