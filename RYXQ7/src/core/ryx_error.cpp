// ryx_error.cpp - error numbers: setting one, and the fixed message of each.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

#include <array>

// One message per error number, in enumerator order: the table and the enum cannot drift.
static constexpr std::array<const char*, RYX_EBADSOUND + 1> ryx_errors = {
    "No Errors",
    "File has invalid extension",
    "Failed to open the file",
    "PNG file is invalid or corrupted",
    "XPMQ7 file is invalid or corrupted",
    "The specified X or Y positions are out of bounds",
    "The specified Width or Height dimensions are out of bounds",
    "The provided image is invalid, might indicate mismanagement of images",
    "Failed to compile the vertex shader.",
    "Failed to compile the fragment shader.",
    "Failed to compile the shaders.",
    "Failed to allocate memory",
    "Failed to initialize GLAD",
    "Failed to initialize GLFW",
    "Failed to create window",
    "String is too big to be drawn",
    "The value is outside the accepted range",
    "Gamepad mapping text could not be read",
    "Picture or sound is larger than the load limit allows",
    "Input record is malformed",
    "Font file is invalid or unsupported",
    "Sound file is invalid or corrupted",
};
static_assert(ryx_errors.size() == RYX_EBADSOUND + 1, "one message per error number");

bool ryx_error(ryx_errno_t val)
{
    ryx_errno = val;
    return false;
}

const char* ryx_strerror(ryx_errno_t val)
{
    // A C caller can pass any int: never index outside the table for it.
    const auto index = static_cast<uint32_t>(val);
    if (index >= ryx_errors.size())
        return "Unknown error";
    return ryx_errors[index];
}
