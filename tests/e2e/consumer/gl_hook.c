/* Makes GL calls of its own in a loop hook, through the library's loader header: it links
 * beside the library (no second loader) and the calls reach the driver. */
#include <RYXQ7/RYXQ7.h>
#include <RYXQ7/RYXQ7_GL.h>

#include <stdio.h>

struct probe {
    ryx_t* ryx;
    int frames;
    int ok;
};

static void frame(void* param)
{
    struct probe* probe = param;
    /* The frame has been cleared to dark grey before the hooks run. */
    unsigned char pixel[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    const GLubyte* version = glGetString(GL_VERSION);
    probe->ok = version && pixel[0] == 51 && pixel[1] == 51 && pixel[2] == 51 &&
                glGetError() == GL_NO_ERROR;
    if (!probe->ok)
        fprintf(stderr, "gl_hook: version %s, pixel %d %d %d\n",
                version ? (const char*)version : "(none)", pixel[0], pixel[1], pixel[2]);
    if (++probe->frames == 2)
        ryx_close_window(probe->ryx);
}

int main(void)
{
    ryx_set_setting(RYX_HEADLESS, 1);
    ryx_t* ryx = ryx_init(64, 64, "consumer gl", false);
    if (!ryx) {
        fprintf(stderr, "ryx_init: %s\n", ryx_strerror(ryx_errno));
        return 1;
    }
    struct probe probe = {ryx, 0, 0};
    if (!ryx_loop_hook(ryx, frame, &probe)) {
        fprintf(stderr, "ryx_loop_hook: %s\n", ryx_strerror(ryx_errno));
        ryx_terminate(ryx);
        return 1;
    }
    ryx_loop(ryx);
    ryx_terminate(ryx);
    if (!probe.ok)
        return 1;
    puts("consumer gl: ok");
    return 0;
}
