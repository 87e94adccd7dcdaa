/*
 * The public headers compiled as C11 with every warning an error, and a C program that uses the
 * library through them: records read from C must have the layout the C++ side wrote. Numbers a
 * C++ enum cannot hold (negative, past the last enumerator) are only passable from here.
 */
#include <RYXQ7/RYXQ7.h>
#include <RYXQ7/RYXQ7_Input.h>

#include <limits.h>
#include <stdio.h>
#include <string.h>

static int failures;

#define CHECK(cond)                                                                                \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);               \
            failures++;                                                                            \
        }                                                                                          \
    } while (0)

static void count_frame(void* param)
{
    int* frames = param;
    (*frames)++;
}

static void on_key(ryx_key_data_t keydata, void* param)
{
    (void)keydata;
    (void)param;
}

struct frame_state {
    ryx_t* ryx;
    int frames;
};

static void count_and_close(void* param)
{
    struct frame_state* state = param;
    state->frames++;
    ryx_close_window(state->ryx);
}

static void check_errors_and_settings(void)
{
    const int outside[] = {-1, RYX_ELIMIT + 1, 1000, INT_MIN, INT_MAX};
    int32_t before[5];
    size_t i;
    int s;

    CHECK(strcmp(ryx_strerror(RYX_OK), "No Errors") == 0);
    CHECK(strcmp(ryx_strerror(RYX_ETOOBIG), "String is too big to be drawn") == 0);
    CHECK(strcmp(ryx_strerror(RYX_ELIMIT), "Picture has more pixels than the load limit allows") ==
          0);
    for (i = 0; i < sizeof(outside) / sizeof(outside[0]); i++)
        CHECK(strcmp(ryx_strerror((ryx_errno_t)outside[i]), "Unknown error") == 0);

    memcpy(before, ryx_settings, sizeof(before));
    for (i = 0; i < sizeof(outside) / sizeof(outside[0]); i++)
        ryx_set_setting((ryx_settings_t)outside[i], 42);
    ryx_set_setting((ryx_settings_t)5, 42);
    CHECK(memcmp(before, ryx_settings, sizeof(before)) == 0);
    for (s = RYX_STRETCH; s <= RYX_HEADLESS; s++) {
        ryx_set_setting((ryx_settings_t)s, before[s]);
        CHECK(ryx_settings[s] == before[s]);
    }
}

/* The loaders' pixel limit: 2^28 at start, each call handing back the one it replaces. */
static void check_pixel_limit(void)
{
    const uint64_t first = ryx_set_pixel_limit(0);
    CHECK(first == UINT64_C(268435456));
    CHECK(ryx_set_pixel_limit(UINT64_C(1) << 40) == 0);
    CHECK(ryx_set_pixel_limit(first) == UINT64_C(1) << 40);
}

/* A caller holding its texture and its area const passes them with no cast: with -Werror a
 * parameter that dropped const would stop this file compiling. */
static void check_const_sources(ryx_t* ryx)
{
    uint8_t pixels[2 * 2 * 4] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const ryx_texture_t texture = {2, 2, 4, pixels};
    const uint32_t xy[2] = {1, 1};
    const uint32_t wh[2] = {1, 1};
    ryx_image_t* whole = ryx_texture_to_image(ryx, &texture);
    ryx_image_t* corner = ryx_texture_area_to_image(ryx, &texture, xy, wh);

    CHECK(whole != NULL && corner != NULL);
    if (whole)
        CHECK(memcmp(whole->pixels, pixels, sizeof(pixels)) == 0);
    if (corner)
        CHECK(memcmp(corner->pixels, pixels + 12, 4) == 0);
    if (whole && corner) {
        CHECK(ryx_draw_texture(whole, &texture, 0, 0));
        ryx_delete_image(ryx, corner);
        ryx_delete_image(ryx, whole);
    }
    CHECK(ryx_create_cursor(&texture) != NULL);
    ryx_set_icon(ryx, &texture);
}

static void check_window(void)
{
    struct frame_state state = {NULL, 0};
    int counted = 0;
    ryx_image_t* image;
    ryx_t* ryx;

    ryx_set_setting(RYX_HEADLESS, 1);
    ryx_errno = RYX_OK;
    ryx = ryx_init(64, 48, "c", false);
    if (!ryx) {
        fprintf(stderr, "ryx_init: %s\n", ryx_strerror(ryx_errno));
        failures++;
        return;
    }
    CHECK(ryx->width == 64 && ryx->height == 48);
    CHECK(ryx->window != NULL && ryx->context != NULL);

    image = ryx_new_image(ryx, 5, 3);
    CHECK(image != NULL);
    if (image) {
        CHECK(image->width == 5 && image->height == 3 && image->enabled && image->count == 0);
        ryx_put_pixel(image, 1, 0, 0x11223344u);
        CHECK(memcmp(image->pixels + 4, "\x11\x22\x33\x44", 4) == 0);
        ryx_draw_pixel(image->pixels, 0xAABBCCDDu);
        CHECK(memcmp(image->pixels, "\xAA\xBB\xCC\xDD", 4) == 0);
        CHECK(ryx_image_to_window(ryx, image, 3, 4) == 0);
        CHECK(image->count == 1);
        CHECK(image->instances[0].x == 3 && image->instances[0].y == 4 &&
              image->instances[0].z == 0 && image->instances[0].enabled);
        /* The sprite calls from C: bool results, float and unsigned arguments as C passes them. */
        CHECK(ryx_set_instance_source(image, 0, 1, 1, 2, 2));
        CHECK(ryx_set_instance_scale(image, 0, 2.0f, 3.0f));
        CHECK(ryx_set_instance_mirror(image, 0, true, false));
        CHECK(ryx_set_instance_rotation(image, 0, 90.0f, 2.0f, 3.0f));
        CHECK(!ryx_set_instance_source(image, 1, 0, 0, 1, 1) && ryx_errno == RYX_EIMAGE);
        ryx_errno = RYX_OK;
    }
    check_const_sources(ryx);
    ryx_key_hook(ryx, on_key, NULL);
    state.ryx = ryx;
    CHECK(ryx_loop_hook(ryx, count_frame, &counted));
    CHECK(ryx_loop_hook(ryx, count_and_close, &state));
    ryx_loop(ryx);
    CHECK(state.frames == 1 && counted == 1);
    CHECK(ryx_errno == RYX_OK);
    ryx_terminate(ryx);
}

int main(void)
{
    /* A key code passes between the two headers unchanged. */
    keys_t key = RYX_KEY_ESCAPE;
    action_t action = RYX_PRESS;
    CHECK(key == 256 && action == 1);

    check_errors_and_settings();
    check_pixel_limit();
    check_window();
    if (failures)
        fprintf(stderr, "%d check(s) failed\n", failures);
    return failures ? 1 : 0;
}
