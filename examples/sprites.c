/*
 * sprites.c - a sprite sheet from a PNG and an image from an XPMQ7 file, placed many times at
 * several depths. Every ball is an instance of the one sheet image showing one of its frames;
 * one of them walks to and fro, changing frame as it goes and facing the way it walks, and
 * flashes white each time it turns. A gem fades in and out, the front row wears team colours
 * (flashes part way towards each colour), and a sprite clicked flashes and scores. The world
 * scrolls and zooms under a camera while the score and the help stay where they are. Music plays
 * throughout; the walker's turns and a picked-up sprite make a bounce, panned to where it
 * happens (the sounds are made by tools/make_sounds.py).
 *
 *   mouse        drag a sprite (the front-most one under the cursor); a click flashes it
 *   Tab          select the next sprite, also a disabled one
 *   Up / Down    move the selected sprite one place forward / back in depth
 *   E            enable or disable the selected instance
 *   B, G         enable or disable a whole image: the ball sheet (every ball), the gem
 *   C            show the selected ball's other frame (red or blue)
 *   F            face the selected sprite the other way (mirror it left to right)
 *   S            scale the selected sprite: 1, 2, 3 times, then 1 again
 *   T            turn the selected sprite a quarter turn clockwise about its centre
 *   K            give the selected sprite the next team colour
 *   W            let the camera drift over the world, or stop it
 *   Z            zoom the world: 1, 2, 3 times, then 1 again
 *   Space        add an instance of the selected sprite's image under the cursor
 *   Escape       quit
 *
 *   sprites [--frames N]   ends by itself after N frames
 */
#include <RYXQ7/RYXQ7.h>
#include <RYXQ7/RYXQ7_Sound.h>

#include "example_frames.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifndef EXAMPLE_ASSETS
#define EXAMPLE_ASSETS "assets"
#endif

#define MAX_SPRITES 64
#define CELL 32      /* a frame of the ball sheet: 32 x 32 pixels, red at x 0, blue at x 32 */
#define WALK_STEP 15 /* frames between two steps of the walker's animation */
#define FLASH 12     /* frames a flash takes to fade */
#define TEAMS 4

/* Team colours: the frame mixed halfway towards the team's colour by a flash, which keeps the
 * shading (a tint only darkens, and would turn a red ball brown). Team 0 is the frame itself. */
static const uint32_t team_flash[TEAMS] = {0x00000000, 0x3070FF90, 0x40FF4090, 0xFFE02090};

/* An instance is named by its image and its index. A pointer into image->instances would go
 * stale as soon as another instance of the same image is added (the array may move). The
 * library keeps what each instance shows; the copy here is what the status line and the hit
 * test read. */
typedef struct sprite {
    ryx_image_t* image;
    int32_t index;
    int frame; /* the sheet's frame (0 red, 1 blue); -1 for an image shown whole */
    bool facing_left;
    int scale; /* 1 to 3 */
    int turn;  /* quarter turns clockwise, 0 to 3 */
    int team;  /* index in team_flash */
    int flash; /* frames of flash left */
} sprite_t;

typedef struct scene {
    ryx_t* ryx;
    ryx_image_t* balls; /* the sheet */
    ryx_image_t* gem;
    ryx_image_t* status;
    ryx_sound_t* bounce;
    ryx_image_t* score_text;
    int walker; /* the sprite that walks */
    int fader;  /* the gem that fades */
    int score;
    bool score_dirty;
    bool drifting;
    long drift; /* frames drifted */
    int zoom;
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

static int32_t side_of(const sprite_t* s)
{
    return (s->frame >= 0 ? CELL : (int32_t)s->image->width) * s->scale;
}

static const char* name_of(const sprite_t* s)
{
    return s->frame < 0 ? "gem" : s->frame == 0 ? "red" : "blue";
}

/* Hands what the sprite record says to the library. Both pictures are square, so a turn about
 * the centre keeps the sprite where the hit test looks for it. */
static bool show(const sprite_t* s)
{
    float centre = (float)side_of(s) / 2.0f;
    /* A hit flashes white, fading; otherwise the flash is the team's colour. */
    uint32_t flash =
        s->flash > 0 ? 0xFFFFFF00u | (uint32_t)(255 * s->flash / FLASH) : team_flash[s->team];
    return (s->frame < 0 || ryx_set_instance_source(s->image, s->index, (uint32_t)(s->frame * CELL),
                                                    0, CELL, CELL)) &&
           ryx_set_instance_flash(s->image, s->index, flash) &&
           ryx_set_instance_scale(s->image, s->index, (float)s->scale, (float)s->scale) &&
           ryx_set_instance_mirror(s->image, s->index, s->facing_left, false) &&
           ryx_set_instance_rotation(s->image, s->index, 90.0f * (float)s->turn, centre, centre);
}

/* The bounce, panned from the left edge (-1) to the right (1) by x, and no louder than volume. */
static void bounce_at(scene_t* sc, int32_t x, float volume)
{
    float pan = (float)x / 400.0f - 1.0f;
    pan = pan < -1.0f ? -1.0f : pan > 1.0f ? 1.0f : pan;
    ryx_play_sound(sc->ryx, sc->bounce, volume, pan, false);
}

static void fail(scene_t* sc, const char* what)
{
    fprintf(stderr, "sprites: %s: %s\n", what, ryx_strerror(ryx_errno));
    sc->failed = true;
    ryx_close_window(sc->ryx);
}

static bool add_sprite(scene_t* sc, ryx_image_t* image, int frame, int32_t x, int32_t y)
{
    if (sc->count == MAX_SPRITES)
        return true;
    int32_t index = ryx_image_to_window(sc->ryx, image, x, y);
    if (index < 0)
        return false;
    sprite_t* s = &sc->sprites[sc->count++];
    *s = (sprite_t){image, index, frame, false, 1, 0, 0, 0};
    return show(s);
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
        if (x < in->x || y < in->y || x >= in->x + side_of(s) || y >= in->y + side_of(s))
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

/* A line of text in place of the old one, fixed to the screen: the camera never moves it. */
static ryx_image_t* replace_text(scene_t* sc, ryx_image_t* old, const char* line, int32_t x,
                                 int32_t y)
{
    if (old)
        ryx_delete_image(sc->ryx, old);
    ryx_image_t* text = ryx_put_string(sc->ryx, line, x, y);
    if (!text)
        fail(sc, "ryx_put_string");
    else
        ryx_set_image_fixed(text, true);
    return text;
}

static void update_status(scene_t* sc)
{
    const sprite_t* s = &sc->sprites[sc->selected];
    const ryx_instance_t* in = instance_of(s);
    char line[160];
    snprintf(line, sizeof line, "%s #%d  depth %d  x%d  %s  %d deg  instance %s  image %s",
             name_of(s), s->index, in->z, s->scale, s->facing_left ? "left" : "right", 90 * s->turn,
             in->enabled ? "on" : "off", s->image->enabled ? "on" : "off");
    sc->status = replace_text(sc, sc->status, line, 10, 570);
    sc->status_dirty = false;
}

/* The score, in the top-right corner whatever the camera shows. */
static void update_score(scene_t* sc)
{
    char line[32];
    snprintf(line, sizeof line, "score %d", sc->score);
    sc->score_text = replace_text(sc, sc->score_text, line, 680, 12);
    sc->score_dirty = false;
}

/* A triangle wave: 0 up to 100 and back over 400 steps. */
static float wave(long t)
{
    long p = t % 400;
    return (float)(p < 200 ? p : 400 - p) / 2.0f;
}

/* The camera: the world point at the window's centre stays there as the zoom changes, and
 * drifts to and fro while drifting is on. */
static void place_camera(scene_t* sc)
{
    if (sc->drifting)
        sc->drift++;
    float zoom = (float)sc->zoom;
    float x = 400 - 400 / zoom + 2 * wave(sc->drift + 100) - 100;
    float y = 300 - 300 / zoom + wave(2 * sc->drift + 100) - 50;
    if (!ryx_set_camera(sc->ryx, x, y, zoom))
        fail(sc, "ryx_set_camera");
}

/* The gem fades out and in over two seconds; every flash fades. Only colours change: no pixel
 * is sent again and nothing is allocated. */
static void colour(scene_t* sc)
{
    for (int i = 0; i < sc->count; i++)
        if (sc->sprites[i].flash > 0) {
            sc->sprites[i].flash--;
            if (!show(&sc->sprites[i]))
                fail(sc, "flash");
        }
    sprite_t* gem = &sc->sprites[sc->fader];
    long t = sc->frame % 120;
    uint32_t alpha = (uint32_t)(t < 60 ? 255 - t * 4 : 15 + (t - 60) * 4);
    if (!ryx_set_instance_tint(gem->image, gem->index, 0xFFFFFF00u | alpha))
        fail(sc, "fade");
}

/* The walker: one step to the side every frame, the other frame of the sheet every WALK_STEP
 * frames, turned round at either end of its path by mirroring, not by a second picture. Only
 * the rectangle and the mirroring change: no pixel is sent again for it. */
static void walk(scene_t* sc)
{
    sprite_t* s = &sc->sprites[sc->walker];
    ryx_instance_t* in = instance_of(s);
    if (sc->dragging && sc->selected == sc->walker)
        return;
    in->x += s->facing_left ? -2 : 2;
    bool turned = in->x < 40 || in->x > 800 - 40 - side_of(s);
    bool stepped = sc->frame % WALK_STEP == 0;
    if (turned) {
        s->facing_left = !s->facing_left;
        bounce_at(sc, in->x, 0.5f);
        s->flash = FLASH;
    }
    if (stepped)
        s->frame = 1 - s->frame;
    if ((turned || stepped) && sc->selected == sc->walker)
        sc->status_dirty = true;
    if (!show(s))
        fail(sc, "walker");
}

static void frame(void* param)
{
    scene_t* sc = param;

    walk(sc);
    colour(sc);
    place_camera(sc);
    if (sc->status_dirty)
        update_status(sc);
    if (sc->score_dirty)
        update_score(sc);
    if (++sc->frame == sc->frames)
        ryx_close_window(sc->ryx);
}

/* Sprites live in the world: the mouse is mapped through the camera before any hit test. */
static void mouse_in_world(scene_t* sc, int32_t* x, int32_t* y)
{
    int32_t mx, my;
    ryx_get_mouse_pos(sc->ryx, &mx, &my);
    double wx = mx, wy = my;
    ryx_screen_to_world(sc->ryx, &wx, &wy);
    *x = (int32_t)wx;
    *y = (int32_t)wy;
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
    mouse_in_world(sc, &x, &y);
    int hit = sprite_at(sc, x, y);
    if (hit < 0)
        return;
    ryx_instance_t* in = instance_of(&sc->sprites[hit]);
    sc->selected = hit;
    sc->dragging = true;
    sc->sprites[hit].flash = FLASH;
    sc->score++;
    sc->score_dirty = true;
    sc->grab_x = x - in->x;
    sc->grab_y = y - in->y;
    sc->status_dirty = true;
    bounce_at(sc, x, 1.0f);
}

static void cursor(double x, double y, void* param)
{
    scene_t* sc = param;

    if (!sc->dragging)
        return;
    /* x and y are written directly: only the depth needs a function (it re-sorts the queue). */
    ryx_instance_t* in = instance_of(&sc->sprites[sc->selected]);
    ryx_screen_to_world(sc->ryx, &x, &y);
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
    case RYX_KEY_B:
        sc->balls->enabled = !sc->balls->enabled;
        break;
    case RYX_KEY_G:
        sc->gem->enabled = !sc->gem->enabled;
        break;
    case RYX_KEY_C:
    case RYX_KEY_F:
    case RYX_KEY_S:
    case RYX_KEY_T:
    case RYX_KEY_K:
        if (k.key == RYX_KEY_K)
            s->team = (s->team + 1) % TEAMS;
        if (k.key == RYX_KEY_C && s->frame >= 0)
            s->frame = 1 - s->frame;
        if (k.key == RYX_KEY_F)
            s->facing_left = !s->facing_left;
        if (k.key == RYX_KEY_S)
            s->scale = s->scale % 3 + 1;
        if (k.key == RYX_KEY_T)
            s->turn = (s->turn + 1) % 4;
        if (!show(s))
            fail(sc, "sprite properties");
        break;
    case RYX_KEY_W:
        sc->drifting = !sc->drifting;
        break;
    case RYX_KEY_Z:
        sc->zoom = sc->zoom % 3 + 1;
        break;
    case RYX_KEY_SPACE: {
        int32_t x, y;
        mouse_in_world(sc, &x, &y);
        x -= side_of(s) / 2;
        y -= side_of(s) / 2;
        if (!add_sprite(sc, s->image, s->frame, x, y))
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

/* Loads both files and builds every image and instance; false with ryx_errno set on failure.
 * The textures are ours: each image holds its own copy of the pixels, so they go right away.
 * The PNG is a sheet of two 32 x 32 frames: it becomes one image, whose instances each show a
 * frame of it (one texture for every ball, so they all share a draw call). */
static bool build(scene_t* sc)
{
    ryx_t* ryx = sc->ryx;
    ryx_texture_t* balls = ryx_load_png(EXAMPLE_ASSETS "/balls.png");
    if (!balls)
        return false;
    ryx_set_icon(ryx, balls); /* copied: deleting the texture below leaves the icon */
    sc->balls = ryx_texture_to_image(ryx, balls);
    ryx_delete_texture(balls);
    if (!sc->balls)
        return false;

    /* Silent, not failing, where the machine has no sound device (ryx_sound_heard says which). */
    sc->bounce = ryx_load_sound(EXAMPLE_ASSETS "/bounce.wav");
    if (!sc->bounce || !ryx_play_music(ryx, EXAMPLE_ASSETS "/music.ogg", 0.5f, true))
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
        if (!add_sprite(sc, sc->balls, 0, x, y) || !add_sprite(sc, sc->gem, -1, x + 26, y + 8) ||
            !add_sprite(sc, sc->balls, 1, x + 36, y + 20))
            return false;
        /* The front row's red balls, one per team. */
        sc->sprites[sc->count - 3].team = i % TEAMS;
        if (!show(&sc->sprites[sc->count - 3]))
            return false;
    }
    sc->fader = sc->count;
    if (!add_sprite(sc, sc->gem, -1, 380, 320) || !add_sprite(sc, sc->balls, 1, 400, 330))
        return false;
    /* A big ball, twice the size and facing left, and the walker. */
    sprite_t* big = &sc->sprites[sc->count - 1];
    big->scale = 2;
    big->facing_left = true;
    sc->walker = sc->count;
    if (!show(big) || !add_sprite(sc, sc->balls, 0, 40, 420))
        return false;
    /* The help stays on the screen: its images are fixed, the camera moves the rest. */
    const char* help[] = {
        "drag or click with the mouse  [Tab] select  [Up/Down] depth  [E] instance",
        "[B] [G] images  [C] frame  [F] face  [S] scale  [T] turn  [K] team",
        "[W] drift  [Z] zoom  [Space] add  [Esc] quit",
    };
    for (int i = 0; i < 3; i++) {
        ryx_image_t* line = ryx_put_string(ryx, help[i], 10, 496 + 24 * i);
        if (!line)
            return false;
        ryx_set_image_fixed(line, true);
    }
    sc->zoom = 1;
    sc->score_dirty = true;
    return ryx_loop_hook(ryx, frame, sc);
}

int main(int argc, char** argv)
{
    scene_t sc = {0};
    sc.frames = example_frames(argc, argv);
    sc.ryx = ryx_init(800, 600, "sprites", false);
    if (!sc.ryx) {
        fprintf(stderr, "sprites: ryx_init: %s\n", ryx_strerror(ryx_errno));
        return 1;
    }
    if (!build(&sc)) {
        fprintf(stderr, "sprites: setup: %s\n", ryx_strerror(ryx_errno));
        ryx_terminate(sc.ryx); /* frees whatever images were made before the failure */
        ryx_delete_sound(NULL, sc.bounce);
        return 1;
    }
    sc.status_dirty = true;
    ryx_key_hook(sc.ryx, key, &sc);
    ryx_mouse_hook(sc.ryx, mouse, &sc);
    ryx_cursor_hook(sc.ryx, cursor, &sc);

    ryx_loop(sc.ryx);
    ryx_errno_t err = ryx_errno; /* never cleared by the library: any failure on the way */
    ryx_terminate(sc.ryx);
    ryx_delete_sound(NULL, sc.bounce); /* after the mixer that played it */
    if (sc.failed || err != RYX_OK) {
        fprintf(stderr, "sprites: %s\n", ryx_strerror(err));
        return 1;
    }
    return 0;
}
