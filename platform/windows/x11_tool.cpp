// x11_tool.cpp - what the Windows tests do from the X side that xdotool cannot: drop files on a
// window (XDND, as a file manager does) and ask the window manager to maximise or restore one.
// Built for the host, not for Windows, by the script that uses it (windows_desk.sh), from the
// Linux tests' own helpers.
//
//   x11_tool drop WINDOW PATH...     drops the files at (20, 20) of WINDOW; fails unless the
//                                    target accepts and finishes the drop
//   x11_tool maximise WINDOW on|off  asks the window manager to maximise or restore WINDOW
//   x11_tool window                  maps a 200 x 200 window titled "other", prints its id and
//                                    keeps it until killed
#include "ryx_test_wm.h"
#include "ryx_test_xdnd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

int drop(Window target, const std::vector<std::string>& paths)
{
    ryx_test_xdnd_source source;
    if (!source.ok() || source.target_version(target) < 5) {
        std::fprintf(stderr, "x11_tool: window %lu takes no XDND drops\n", target);
        return 1;
    }
    source.start(target, 20, 20, ryx_test_uri_list(paths));
    // At most 10 s: the 10 ms pauses only pace the polling.
    for (int i = 0; i < 1000 && !source.pump(); i++)
        usleep(10000);
    if (!source.finished)
        std::fprintf(stderr, "x11_tool: drop %s\n", source.accepted ? "not finished" : "refused");
    return source.finished ? 0 : 1;
}

int other_window()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 400, 400, 200, 200, 0, 0, 0);
    XStoreName(display, window, "other");
    XMapWindow(display, window);
    XSync(display, False);
    std::printf("%lu\n", window);
    std::fflush(stdout);
    for (;;)
        pause();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "drop") == 0)
        return drop(std::strtoul(argv[2], nullptr, 0),
                    std::vector<std::string>(argv + 3, argv + argc));
    if (argc == 4 && std::strcmp(argv[1], "maximise") == 0) {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return 1;
        ryx_test_ask_maximised(display, std::strtoul(argv[2], nullptr, 0),
                               std::strcmp(argv[3], "on") == 0);
        XCloseDisplay(display);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "window") == 0)
        return other_window();
    std::fprintf(stderr, "usage: x11_tool drop WINDOW PATH... | maximise WINDOW on|off | window\n");
    return 2;
}
