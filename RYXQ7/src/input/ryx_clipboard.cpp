// ryx_clipboard.cpp - the clipboard's text, which other programs share. Files dropped on the
// window reach the drop hook through ryx_input.cpp.
#include "RYXQ7/RYXQ7.h"
#include "platform/ryx_platform.h"
#include "ryx_internal.h"

void ryx_set_clipboard(ryx_t* ryx, const char* text)
{
    ryx_platform_set_clipboard(ryx, text);
}

const char* ryx_get_clipboard(ryx_t* ryx)
{
    return ryx_platform_get_clipboard(ryx);
}
