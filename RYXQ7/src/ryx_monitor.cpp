// ryx_monitor.cpp - the size of a monitor's current video mode.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

// Zeroes both outputs before asking GLFW, so a bad index or a missing mode leaves 0 x 0.
void ryx_get_monitor_size(int32_t index, int32_t* width, int32_t* height)
{
    *width = 0;
    *height = 0;
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    // With two monitors, indexes 0 and 1 pass and 2 returns early.
    if (!monitors || index < 0 || index >= count)
        return;
    const GLFWvidmode* mode = glfwGetVideoMode(monitors[index]);
    if (!mode)
        return;
    *width = mode->width;
    *height = mode->height;
}
