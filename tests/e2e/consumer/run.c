/* Opens a hidden window, runs one frame and ends: what every consumer build must manage. Where
 * the build knows the version the package claims (the CMake package's version file, the
 * pkg-config file), it must be the header's. */
#include <RYXQ7/RYXQ7.h>

#include <stdio.h>
#include <string.h>

static void close_now(void* param)
{
    ryx_close_window(param);
}

int main(void)
{
#ifdef RYXQ7_EXPECTED_VERSION
    char version[40];
    snprintf(version, sizeof(version), "%d.%d.%d", RYXQ7_VERSION_MAJOR, RYXQ7_VERSION_MINOR,
             RYXQ7_VERSION_PATCH);
    if (strcmp(version, RYXQ7_EXPECTED_VERSION) != 0) {
        fprintf(stderr, "the header says %s, the package %s\n", version, RYXQ7_EXPECTED_VERSION);
        return 1;
    }
#endif
    ryx_set_setting(RYX_HEADLESS, 1);
    ryx_t* ryx = ryx_init(64, 64, "consumer", false);
    if (!ryx) {
        fprintf(stderr, "ryx_init: %s\n", ryx_strerror(ryx_errno));
        return 1;
    }
    ryx_image_t* image = ryx_new_image(ryx, 8, 8);
    if (!image || ryx_image_to_window(ryx, image, 0, 0) < 0 ||
        !ryx_loop_hook(ryx, close_now, ryx)) {
        fprintf(stderr, "setup: %s\n", ryx_strerror(ryx_errno));
        ryx_terminate(ryx);
        return 1;
    }
    ryx_loop(ryx);
    ryx_terminate(ryx);
    puts("consumer: ok");
    return 0;
}
