/*
 * The public headers compiled as C11 with every warning an error, and a C program that uses the
 * library through them: records read from C must have the layout the C++ side wrote. Numbers a
 * C++ enum cannot hold (negative, past the last enumerator) are only passable from here.
 */
#include <RYXQ7/RYXQ7.h>
#include <RYXQ7/RYXQ7_Input.h>
#include <RYXQ7/RYXQ7_Sound.h>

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
    const int outside[] = {-1, RYX_EBADSOUND + 1, 1000, INT_MIN, INT_MAX};
    int32_t before[6];
    size_t i;
    int s;

    CHECK(strcmp(ryx_strerror(RYX_OK), "No Errors") == 0);
    CHECK(strcmp(ryx_strerror(RYX_ETOOBIG), "String is too big to be drawn") == 0);
    CHECK(strcmp(ryx_strerror(RYX_EMAPPING), "Gamepad mapping text could not be read") == 0);
    CHECK(strcmp(ryx_strerror(RYX_ELIMIT),
                 "Picture or sound is larger than the load limit allows") == 0);
    CHECK(strcmp(ryx_strerror(RYX_EBADFONT), "Font file is invalid or unsupported") == 0);
    for (i = 0; i < sizeof(outside) / sizeof(outside[0]); i++)
        CHECK(strcmp(ryx_strerror((ryx_errno_t)outside[i]), "Unknown error") == 0);

    memcpy(before, ryx_settings, sizeof(before));
    for (i = 0; i < sizeof(outside) / sizeof(outside[0]); i++)
        ryx_set_setting((ryx_settings_t)outside[i], 42);
    ryx_set_setting((ryx_settings_t)6, 42);
    CHECK(memcmp(before, ryx_settings, sizeof(before)) == 0);
    for (s = RYX_STRETCH; s <= RYX_SCALE_TO_MONITOR; s++) {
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

/* The logical size calls from C: an enum mode, a struct filled in, floats out. */
static void check_logical(ryx_t* ryx)
{
    ryx_view_t view;
    ryx_scale_mode_t mode = RYX_SCALE_INTEGER;
    float sx = 0.0f;
    float sy = 0.0f;
    int32_t x = 0;
    int32_t y = 0;

    CHECK(ryx_set_logical_size(ryx, 80, 60, mode));
    ryx_set_bar_colour(ryx, 0x102030FFu);
    ryx_get_view(ryx, &view);
    CHECK(view.x == 0 && view.y == 0 && view.width == 320 && view.height == 240);
    CHECK(view.scale_x == 4.0f && view.scale_y == 4.0f);
    ryx_set_mouse_pos(ryx, 3, 2);
    ryx_get_mouse_pos(ryx, &x, &y);
    (void)x;
    (void)y;
    CHECK(!ryx_set_logical_size(ryx, 0, 12, RYX_SCALE_FIT) && ryx_errno == RYX_EDIM);
    ryx_errno = RYX_OK;
    CHECK(ryx_set_logical_size(ryx, 0, 0, RYX_SCALE_STRETCH));
    ryx_get_content_scale(ryx, &sx, &sy);
    CHECK(sx > 0.0f && sy > 0.0f);
}

/* The drawing calls from C, on a record made by hand (its sizes are const: set once, here). */
static void check_drawing(void)
{
    uint8_t pixels[6 * 4 * 4] = {0};
    uint8_t texels[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 255};
    const ryx_texture_t texture = {2, 2, 4, texels};
    ryx_image_t image = {6, 4, pixels, NULL, 0, true, NULL};

    ryx_errno = RYX_OK;
    ryx_fill_image(&image, 0x000000FFu);
    ryx_draw_line(&image, INT32_MIN, 0, INT32_MAX, 0, 0xFFFFFFFFu);
    CHECK(memcmp(pixels + 5 * 4, "\xFF\xFF\xFF\xFF", 4) == 0);
    ryx_draw_rect(&image, 0, 1, 6, 3, 0x11223344u);
    ryx_fill_rect(&image, 1, 2, 4, 1, 0x55667788u);
    ryx_draw_circle(&image, 3, 2, 1, 0x99AABBFFu);
    ryx_fill_circle(&image, 3, 2, 0, 0xCCDDEEFFu);
    CHECK(memcmp(pixels + (2 * 6 + 3) * 4, "\xCC\xDD\xEE\xFF", 4) == 0);
    ryx_fill_triangle(&image, 0, 0, 6, 0, 0, 4, 0x01020380u);
    CHECK(ryx_flood_fill(&image, 5, 3, 0x0A0B0CFFu));
    ryx_blend_texture_scaled(&image, &texture, 0, 0, -4, 4, 0xFFFFFFFFu);
    /* Mirrored left to right: the top-left 2 x 2 block shows the texture's top-right texel. */
    CHECK(memcmp(pixels, "\x00\xFF\x00\xFF", 4) == 0);
    ryx_fill_rect(NULL, 0, 0, 1, 1, 0xFFFFFFFFu);
    CHECK(ryx_flood_fill(NULL, 0, 0, 0xFFFFFFFFu));
    CHECK(ryx_errno == RYX_OK);
}

/* A sound written from C: the record's layout is the one the mixer reads. */
static void check_sound(void)
{
    ryx_sound_t* sound = ryx_new_sound(4, 2, RYX_MIX_RATE);
    CHECK(sound && sound->frames == 4 && sound->channels == 2 && sound->rate == 48000);
    if (sound) {
        sound->samples[7] = -32768;
        CHECK(sound->samples[0] == 0);
    }
    ryx_delete_sound(NULL, sound);
    CHECK(ryx_new_sound(4, 3, RYX_MIX_RATE) == NULL && ryx_errno == RYX_ERANGE);
    ryx_errno = RYX_OK;
}

/* Fonts from C: the built-in one through the font calls, and a refused load. */
static void check_fonts(void)
{
    uint8_t pixels[24 * 20 * 4] = {0};
    ryx_image_t image = {24, 20, pixels, NULL, 0, true, NULL};
    ryx_font_metrics_t metrics;
    int32_t width = 0, height = 0;

    ryx_errno = RYX_OK;
    ryx_get_font_metrics(ryx_builtin_font(), &metrics);
    CHECK(metrics.ascent == 16 && metrics.descent == 4 && metrics.line_height == 20);
    ryx_draw_text(&image, ryx_builtin_font(), 2, 0, "\xC3\xA9H", 0xFFFFFFFFu);
    ryx_measure_text(ryx_builtin_font(), "\xC3\xA9H\n", &width, NULL);
    ryx_measure_text(ryx_builtin_font(), "\xC3\xA9H\n", NULL, &height);
    CHECK(width == 20 && height == 40);
    CHECK(ryx_errno == RYX_OK);
    CHECK(ryx_load_font_memory("no font", 7, 16, RYX_FONT_CRISP) == NULL);
    CHECK(ryx_errno == RYX_EBADFONT);
    ryx_delete_font(NULL);
}

static void on_state(bool state, void* param)
{
    (void)state;
    (void)param;
}

static void on_drop(int32_t count, const char** paths, void* param)
{
    (void)count;
    (void)paths;
    (void)param;
}

static void on_gamepad(int32_t pad, bool connected, void* param)
{
    (void)pad;
    (void)connected;
    (void)param;
}

/* Window state, pacing, the clipboard, drops and gamepads from C; the enumerations' values are
 * GLFW's, which C callers may pass as plain numbers. */
static void check_desk(ryx_t* ryx)
{
    const char* text;

    ryx_focus_hook(ryx, on_state, NULL);
    ryx_minimize_hook(ryx, on_state, NULL);
    ryx_maximize_hook(ryx, on_state, NULL);
    CHECK(!ryx_is_minimized(ryx) && !ryx_is_maximized(ryx));
    (void)ryx_is_focused(ryx);

    ryx_set_vsync(ryx, false);
    ryx_set_vsync(ryx, true);
    CHECK(ryx_set_frame_cap(ryx, 60.0));
    CHECK(!ryx_set_frame_cap(ryx, -1.0) && ryx_errno == RYX_ERANGE);
    ryx_errno = RYX_OK;
    CHECK(ryx_set_frame_cap(ryx, 0.0));
    CHECK(ryx_get_frame_rate(ryx) >= 0.0);

    ryx_set_clipboard(ryx, "c clipboard");
    text = ryx_get_clipboard(ryx);
    CHECK(text != NULL && strcmp(text, "c clipboard") == 0);
    ryx_drop_hook(ryx, on_drop, NULL);

    /* On the desktop a file to download is already the player's: offered once it can be read. */
    {
        FILE* file = fopen("c_api_download.txt", "wb");
        CHECK(file != NULL);
        if (file) {
            fputs("saved\n", file);
            fclose(file);
        }
        CHECK(ryx_offer_download(ryx, "c_api_download.txt", NULL));
        CHECK(ryx_offer_download(ryx, "c_api_download.txt", "kept.txt"));
        remove("c_api_download.txt");
        CHECK(!ryx_offer_download(ryx, "c_api_download.txt", NULL) && ryx_errno == RYX_EOPEN);
        CHECK(!ryx_offer_download(ryx, ".", NULL) && ryx_errno == RYX_EOPEN);
        ryx_errno = RYX_OK;
    }

    CHECK(RYX_GAMEPAD_COUNT == 16 && RYX_GAMEPAD_DPAD_LEFT == 14 && RYX_GAMEPAD_BUTTON_LAST == 14);
    CHECK(RYX_GAMEPAD_RIGHT_TRIGGER == 5 && RYX_GAMEPAD_AXIS_LAST == 5);
    ryx_gamepad_hook(ryx, on_gamepad, NULL);
    CHECK(!ryx_is_gamepad_connected(ryx, 0));
    CHECK(!ryx_is_gamepad_connected(ryx, -1) && !ryx_is_gamepad_connected(ryx, 16));
    CHECK(!ryx_is_gamepad_button_down(ryx, 0, RYX_GAMEPAD_A));
    CHECK(ryx_get_gamepad_axis(ryx, 0, RYX_GAMEPAD_LEFT_X) == 0.0f);
    CHECK(ryx_get_gamepad_name(ryx, 0) == NULL);
    CHECK(ryx_add_gamepad_mappings("# a comment line\n"));
    CHECK(!ryx_add_gamepad_mappings("03000000,broken") && ryx_errno == RYX_EMAPPING);
    ryx_errno = RYX_OK;

    CHECK(ryx_set_fixed_step(ryx, 1.0 / 60.0));
    CHECK(!ryx_set_fixed_step(ryx, -1.0) && ryx_errno == RYX_ERANGE);
    CHECK(ryx_set_fixed_step(ryx, 0.0));
    CHECK(!ryx_replay_input(ryx, "no such record.rec", true) && ryx_errno == RYX_EOPEN);
    CHECK(strstr(ryx_run_error(ryx), "no such record.rec") != NULL);
    CHECK(!ryx_capture(ryx, "shot.png", 0, 0, 1) && ryx_errno == RYX_EBADEXT);
    CHECK(ryx_record_input(ryx, NULL) && ryx_replay_input(ryx, NULL, false));
    CHECK(ryx_capture(ryx, NULL, 0, 0, 1));
    CHECK(strcmp(ryx_strerror(RYX_ERECORD), "Input record is malformed") == 0);
    ryx_errno = RYX_OK;
}

static void check_window(void)
{
    struct frame_state state = {NULL, 0};
    int counted = 0;
    ryx_image_t* image;
    ryx_t* ryx;

    ryx_set_setting(RYX_HEADLESS, 1);
    ryx_errno = RYX_OK;
    /* Wider than the narrowest window Windows allows beside its title bar: the size asked for is
     * the size it has on every system. */
    ryx = ryx_init(320, 240, "c", false);
    if (!ryx) {
        fprintf(stderr, "ryx_init: %s\n", ryx_strerror(ryx_errno));
        failures++;
        return;
    }
    CHECK(ryx->width == 320 && ryx->height == 240);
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
    check_logical(ryx);
    check_desk(ryx);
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
    check_drawing();
    check_sound();
    check_fonts();
    check_pixel_limit();
    check_window();
    if (failures)
        fprintf(stderr, "%d check(s) failed\n", failures);
    return failures ? 1 : 0;
}
