/*
 * sprites.c - images from a PNG and from an XPMQ7 file, placed many times at several depths.
 *
 *   mouse        drag a sprite (the front-most one under the cursor)
 *   Tab          select the next sprite, also a disabled one
 *   Up / Down    move the selected sprite one place forward / back in depth
 *   E            enable or disable the selected instance
 *   R, B, G      enable or disable a whole image: red ball, blue ball, gem
 *   Space        add an instance of the selected sprite's image under the cursor
 *   Escape       quit
 *
 *   sprites [--frames N]   ends by itself after N frames
 */
#include <RYXQ7/RYXQ7.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifndef EXAMPLE_ASSETS
#define EXAMPLE_ASSETS "assets"
#endif

#define MAX_SPRITES 64

/* An instance is named by its image and its index. A pointer into image->instances would go
 * stale as soon as another instance of the same image is added (the array may move). */
typedef struct sprite {
    ryx_image_t* image;
    int32_t index;
    const char* name;
} sprite_t;

typedef struct scene {
    ryx_t* ryx;
    ryx_image_t* red;
    ryx_image_t* blue;
    ryx_image_t* gem;
    ryx_image_t* status;
    sprite_t sprites[MAX_SPRITES];
    int count;
    int selected;
    bool dragging;
    int32_t grab_x;
    int32_t grab_y;
    bool status_dirty;
    long frame;
    long frames;
    bool failed;
} scene_t;

static ryx_instance_t* instance_of(const sprite_t* s)
{
    return &s->image->instances[s->index];
}

static void fail(scene_t* sc, const char* what)
{
    fprintf(stderr, "sprites: %s: %s\n", what, ryx_strerror(ryx_errno));
    sc->failed = true;
    ryx_close_window(sc->ryx);
}

static bool add_sprite(scene_t* sc, ryx_image_t* image, const char* name, int32_t x, int32_t y)
{
    if (sc->count == MAX_SPRITES)
        return true;
    int32_t index = ryx_image_to_window(sc->ryx, image, x, y);
    if (index < 0)
        return false;
    sc->sprites[sc->count++] = (sprite_t){image, index, name};
    return true;
}

/* The front-most sprite under (x, y) that is drawn: enabled, of an enabled image. */
static int sprite_at(const scene_t* sc, int32_t x, int32_t y)
{
    int best = -1;
    for (int i = 0; i < sc->count; i++) {
        const sprite_t* s = &sc->sprites[i];
        const ryx_instance_t* in = instance_of(s);
        if (!s->image->enabled || !in->enabled)
            continue;
        if (x < in->x || y < in->y || x >= in->x + (int32_t)s->image->width ||
            y >= in->y + (int32_t)s->image->height)
            continue;
        if (best < 0 || in->z > instance_of(&sc->sprites[best])->z)
            best = i;
    }
    return best;
}

/* Swaps depths with the nearest sprite in front (forward) or behind. Swapping keeps every depth
 * within the range the projection covers; an arbitrary new depth might fall outside it. */
static void step_depth(scene_t* sc, bool forward)
{
    ryx_instance_t* me = instance_of(&sc->sprites[sc->selected]);
    ryx_instance_t* other = NULL;
    for (int i = 0; i < sc->count; i++) {
        ryx_instance_t* in = instance_of(&sc->sprites[i]);
        bool beyond = forward ? in->z > me->z : in->z < me->z;
        bool nearer = !other || (forward ? in->z < other->z : in->z > other->z);
        if (beyond && nearer)
            other = in;
    }
    if (!other)
        return;
    int32_t z = me->z;
    ryx_set_instance_depth(me, other->z);
    ryx_set_instance_depth(other, z);
}

static void update_status(scene_t* sc)
{
    const sprite_t* s = &sc->sprites[sc->selected];
    const ryx_instance_t* in = instance_of(s);
    char line[160];
    snprintf(line, sizeof line, "selected: %s #%d  depth %d  instance %s  image %s", s->name,
             s->index, in->z, in->enabled ? "on" : "off", s->image->enabled ? "on" : "off");
    if (sc->status)
        ryx_delete_image(sc->ryx, sc->status);
    sc->status = ryx_put_string(sc->ryx, line, 10, 570);
    if (!sc->status)
        fail(sc, "ryx_put_string");
    sc->status_dirty = false;
}

static void frame(void* param)
{
    scene_t* sc = param;

    if (sc->status_dirty)
        update_status(sc);
    if (sc->frames > 0 && ++sc->frame >= sc->frames)
        ryx_close_window(sc->ryx);
}

static void mouse(mouse_button_t button, action_t action, modifier_key_t mods, void* param)
{
    scene_t* sc = param;
    (void)mods;

    if (button != RYX_MOUSE_BUTTON_LEFT)
        return;
    if (action == RYX_RELEASE) {
        sc->dragging = false;
        return;
    }
    int32_t x, y;
    ryx_get_mouse_pos(sc->ryx, &x, &y);
    int hit = sprite_at(sc, x, y);
    if (hit < 0)
        return;
    ryx_instance_t* in = instance_of(&sc->sprites[hit]);
    sc->selected = hit;
    sc->dragging = true;
    sc->grab_x = x - in->x;
    sc->grab_y = y - in->y;
    sc->status_dirty = true;
}

static void cursor(double x, double y, void* param)
{
    scene_t* sc = param;

    if (!sc->dragging)
        return;
    /* x and y are written directly: only the depth needs a function (it re-sorts the queue). */
    ryx_instance_t* in = instance_of(&sc->sprites[sc->selected]);
    in->x = (int32_t)x - sc->grab_x;
    in->y = (int32_t)y - sc->grab_y;
}

static void key(ryx_key_data_t k, void* param)
{
    scene_t* sc = param;
    sprite_t* s = &sc->sprites[sc->selected];

    if (k.action == RYX_RELEASE)
        return;
    switch (k.key) {
    case RYX_KEY_ESCAPE:
        ryx_close_window(sc->ryx);
        break;
    case RYX_KEY_TAB:
        sc->selected = (sc->selected + 1) % sc->count;
        break;
    case RYX_KEY_UP:
    case RYX_KEY_DOWN:
        step_depth(sc, k.key == RYX_KEY_UP);
        break;
    case RYX_KEY_E:
        instance_of(s)->enabled = !instance_of(s)->enabled;
        break;
    case RYX_KEY_R:
        sc->red->enabled = !sc->red->enabled;
        break;
    case RYX_KEY_B:
        sc->blue->enabled = !sc->blue->enabled;
        break;
    case RYX_KEY_G:
        sc->gem->enabled = !sc->gem->enabled;
        break;
    case RYX_KEY_SPACE: {
        int32_t x, y;
        ryx_get_mouse_pos(sc->ryx, &x, &y);
        x -= (int32_t)s->image->width / 2;
        y -= (int32_t)s->image->height / 2;
        if (!add_sprite(sc, s->image, s->name, x, y))
            fail(sc, "ryx_image_to_window");
        break;
    }
    default:
        return;
    }
    sc->status_dirty = true;
}

/* A checkered floor with the gem stamped into two corners: ryx_draw_texture copies bytes,
 * alpha included, so the stamp's transparent pixels punch through to the grey background. */
static ryx_image_t* make_floor(ryx_t* ryx, ryx_texture_t* stamp)
{
    ryx_image_t* floor = ryx_new_image(ryx, 800, 600);
    if (!floor)
        return NULL;
    for (uint32_t y = 0; y < floor->height; y++)
        for (uint32_t x = 0; x < floor->width; x++)
            ryx_put_pixel(floor, x, y, ((x / 40 + y / 40) % 2) ? 0x2E3440FF : 0x3B4252FF);
    if (!ryx_draw_texture(floor, stamp, 8, 8) ||
        !ryx_draw_texture(floor, stamp, floor->width - stamp->width - 8, 8)) {
        ryx_delete_image(ryx, floor);
        return NULL;
    }
    return floor;
}

static long parse_frames(int argc, char** argv)
{
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            char* end;
            long n = strtol(argv[++i], &end, 10);
            if (*end == '\0' && n > 0)
                return n;
        }
        fprintf(stderr, "usage: %s [--frames N]\n", argv[0]);
        exit(2);
    }
    return 0;
}

/* Loads both files and builds every image and instance; false with ryx_errno set on failure.
 * The textures are ours: each image holds its own copy of the pixels, so they go right away. */
static bool build(scene_t* sc)
{
    ryx_t* ryx = sc->ryx;
    ryx_texture_t* balls = ryx_load_png(EXAMPLE_ASSETS "/balls.png");
    if (!balls)
        return false;
    ryx_set_icon(ryx, balls); /* copied: deleting the texture below leaves the icon */
    uint32_t red_at[2] = {0, 0}, blue_at[2] = {32, 0}, cell[2] = {32, 32};
    sc->red = ryx_texture_area_to_image(ryx, balls, red_at, cell);
    sc->blue = sc->red ? ryx_texture_area_to_image(ryx, balls, blue_at, cell) : NULL;
    ryx_delete_texture(balls);
    if (!sc->blue)
        return false;

    ryx_xpm_t* gem = ryx_load_xpmq7(EXAMPLE_ASSETS "/gem.xpmq7");
    if (!gem)
        return false;
    sc->gem = ryx_texture_to_image(ryx, &gem->texture);
    ryx_image_t* floor = sc->gem ? make_floor(ryx, &gem->texture) : NULL;
    ryx_delete_xpmq7(gem);
    if (!floor)
        return false;

    /* Depth follows creation: the floor first (furthest back), then the sprites, each new one
     * in front of the last. Rows of overlapping sprites show the order. */
    if (ryx_image_to_window(ryx, floor, 0, 0) < 0)
        return false;
    for (int i = 0; i < 4; i++) {
        int32_t x = 120 + i * 150, y = 160;
        if (!add_sprite(sc, sc->red, "red", x, y) ||
            !add_sprite(sc, sc->gem, "gem", x + 26, y + 8) ||
            !add_sprite(sc, sc->blue, "blue", x + 36, y + 20))
            return false;
    }
    if (!add_sprite(sc, sc->gem, "gem", 380, 320) || !add_sprite(sc, sc->blue, "blue", 400, 330))
        return false;
    return ryx_put_string(ryx, "drag with the mouse  [Tab] select  [Up/Down] depth", 10, 520) &&
           ryx_put_string(ryx, "[E] instance  [R] [B] [G] images  [Space] add  [Esc]", 10, 544) &&
           ryx_loop_hook(ryx, frame, sc);
}

int main(int argc, char** argv)
{
    scene_t sc = {0};
    sc.frames = parse_frames(argc, argv);
    sc.ryx = ryx_init(800, 600, "sprites", false);
    if (!sc.ryx) {
        fprintf(stderr, "sprites: ryx_init: %s\n", ryx_strerror(ryx_errno));
        return 1;
    }
    if (!build(&sc)) {
        fprintf(stderr, "sprites: setup: %s\n", ryx_strerror(ryx_errno));
        ryx_terminate(sc.ryx); /* frees whatever images were made before the failure */
        return 1;
    }
    sc.status_dirty = true;
    ryx_key_hook(sc.ryx, key, &sc);
    ryx_mouse_hook(sc.ryx, mouse, &sc);
    ryx_cursor_hook(sc.ryx, cursor, &sc);

    ryx_loop(sc.ryx);
    ryx_errno_t err = ryx_errno; /* never cleared by the library: any failure on the way */
    ryx_terminate(sc.ryx);
    if (sc.failed || err != RYX_OK) {
        fprintf(stderr, "sprites: %s\n", ryx_strerror(err));
        return 1;
    }
    return 0;
}
