/*
 * ryx_key_record - prints every key event the X server processes, for any window, one line each
 * ("press w", "release Escape"), and "ready" once recording has started. Autorepeat shows up as
 * further presses without a release in between, exactly as the focused window receives them, so
 * a test can count a game's key events without asking the game. Runs until killed.
 */
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>

#include <stdio.h>

static Display* ryx_lookup;

static void ryx_record_cb(XPointer param, XRecordInterceptData* data)
{
    (void)param;
    if (data->category == XRecordStartOfData) {
        printf("ready\n");
    } else if (data->category == XRecordFromServer && data->data_len) {
        const unsigned char* event = data->data;
        const int type = event[0] & 0x7f;
        const KeySym sym = XkbKeycodeToKeysym(ryx_lookup, event[1], 0, 0);
        const char* name = XKeysymToString(sym);
        printf("%s %s\n", type == KeyPress ? "press" : "release", name ? name : "?");
    }
    fflush(stdout);
    XRecordFreeData(data);
}

int main(void)
{
    Display* control = XOpenDisplay(NULL);
    Display* data = XOpenDisplay(NULL);
    if (!control || !data) {
        fprintf(stderr, "ryx_key_record: cannot open the display\n");
        return 2;
    }
    ryx_lookup = control;
    XRecordRange* range = XRecordAllocRange();
    if (!range)
        return 2;
    range->device_events.first = KeyPress;
    range->device_events.last = KeyRelease;
    XRecordClientSpec clients = XRecordAllClients;
    XRecordContext context = XRecordCreateContext(control, 0, &clients, 1, &range, 1);
    if (!context) {
        fprintf(stderr, "ryx_key_record: no RECORD extension\n");
        return 2;
    }
    XSync(control, False);
    /* Blocks, calling back for every event, until the context is disabled or we are killed. */
    if (!XRecordEnableContext(data, context, ryx_record_cb, NULL))
        return 2;
    return 0;
}
