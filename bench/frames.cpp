// frames.cpp - whole frames through the library: one workload for a number of frames after a
// warm-up, timed from inside the frame loop. frames_raw.cpp draws the same scenes by hand.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

#include "frames_common.h"

#include <glad/glad.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace
{

// Carries state from setup to the frame callback. Setup fills only the members its workload needs,
// and frame tests each one, so a null image, an empty list or scroll 0 means that update is
// skipped. main owns the object and passes its address to the loop hook, so it has to outlive
// ryx_loop.
struct bench {
    ryx_t* ryx = nullptr;
    ryx_image_t* canvas = nullptr;   // W1's full-window image
    ryx_image_t* animated = nullptr; // W4's tile 0
    ryx_image_t* hud = nullptr;      // W6's HUD, rewritten every frame
    // W6's sprites: the image and instance index of each.
    std::vector<std::pair<ryx_image_t*, int32_t>> moving;
    // W4C and W4M: how the tiles scroll, and where W4M's were placed.
    int scroll = 0;
    // Runs parallel to tile_at: entry i in both belongs to the same instance, so the two must grow
    // together.
    std::vector<std::pair<ryx_image_t*, int32_t>> tiles;
    std::vector<frames::point> tile_at;
    frames::timer clock;
};

void frame(void* param)
{
    auto* b = static_cast<bench*>(param);
    // Ticking before any pixel is written puts the CPU drawing inside the measured time. With 300
    // frames, the clocks start at frame 30 and stop at frame 330, which is still drawn in full but
    // not timed.
    const bool last = b->clock.tick();
    if (b->canvas)
        frames::full_window(b->canvas->pixels, static_cast<uint32_t>(b->clock.frame));
    if (b->animated)
        frames::tile(0, static_cast<uint32_t>(b->clock.frame), b->animated->pixels);
    if (b->hud)
        frames::hud(b->hud->pixels, static_cast<uint32_t>(b->clock.frame));
    for (size_t i = 0; i < b->moving.size(); i++) {
        const frames::point at =
            frames::game_sprite_at(static_cast<int>(i), static_cast<uint32_t>(b->clock.frame));
        // The pair stores an index, not an address, so the instance is looked up through its image
        // in every frame.
        ryx_instance_t& instance = b->moving[i].first->instances[b->moving[i].second];
        instance.x = at.x;
        instance.y = at.y;
    }
    // Runs from 0 to 63 and then drops back to 0: frame 63 gives 63, frame 64 gives 0.
    const int32_t dx = frames::scroll_of(static_cast<uint32_t>(b->clock.frame));
    if (b->scroll == 1)
        ryx_set_camera(b->ryx, static_cast<float>(dx), 0, 1);
    // Each x is worked out from the tile's starting place, not from its last one, so offsets never
    // add up: a tile placed at 128 stands at 118 when dx is 10.
    for (size_t i = 0; b->scroll == 2 && i < b->tiles.size(); i++)
        b->tiles[i].first->instances[b->tiles[i].second].x = b->tile_at[i].x - dx;
    // Advanced only after every update above has used the number, so all parts of one picture show
    // the same frame.
    b->clock.frame++;
    if (last)
        ryx_close_window(b->ryx);
}

// Returns false so that a failing step in setup can report and leave in one statement.
bool fail(const char* what)
{
    std::fprintf(stderr, "frames: %s: %s\n", what, ryx_strerror(ryx_errno));
    return false;
}

bool setup(bench* b, const frames::workload& load)
{
    // Every case returns by itself. On failure the images already made are left for main, which
    // calls ryx_terminate.
    switch (load.what) {
    case frames::kind::empty:
        return true;
    case frames::kind::full_window:
    case frames::kind::background_sprite: {
        b->canvas = ryx_new_image(b->ryx, frames::window_width, frames::window_height);
        if (!b->canvas || ryx_image_to_window(b->ryx, b->canvas, 0, 0) < 0)
            return fail("full-window image");
        // Every pixel the frames write has alpha 255.
        ryx_set_image_opaque(b->canvas, true);
        // W1 ends here; W1s goes on to place its sprite over the same canvas.
        if (load.what == frames::kind::full_window)
            return true;
        // Kept out of bench because its pixels are written once and frame never touches them.
        ryx_image_t* sprite =
            ryx_new_image(b->ryx, frames::small_sprite_side, frames::small_sprite_side);
        if (!sprite)
            return fail("sprite image");
        frames::small_sprite(sprite->pixels);
        if (ryx_image_to_window(b->ryx, sprite, 100, 100) < 0)
            return fail("instance");
        return true;
    }
    case frames::kind::game: {
        std::vector<ryx_image_t*> tiles, sprites;
        for (int n = 0; n < frames::map_tiles; n++) {
            ryx_image_t* image = ryx_new_image(b->ryx, frames::tile_side, frames::tile_side);
            if (!image)
                return fail("tile image");
            frames::tile(n, 0, image->pixels);
            tiles.push_back(image);
        }
        for (int n = 0; n < frames::game_sprite_images; n++) {
            ryx_image_t* image =
                ryx_new_image(b->ryx, frames::game_sprite_side, frames::game_sprite_side);
            if (!image)
                return fail("sprite image");
            frames::game_sprite(n, image->pixels);
            sprites.push_back(image);
        }
        b->hud = ryx_new_image(b->ryx, frames::hud_width, frames::hud_height);
        if (!b->hud)
            return fail("HUD image");
        // Cells go row by row: cell 31 is column 1, row 1, so it lands at (64, 64) and shows image
        // (217 + 3) % 12 = 4.
        for (int cell = 0; cell < frames::map_columns * frames::map_rows; cell++)
            if (ryx_image_to_window(b->ryx, tiles[static_cast<size_t>(frames::map_tile(cell))],
                                    cell % frames::map_columns * frames::tile_side,
                                    cell / frames::map_columns * frames::tile_side) < 0)
                return fail("instance");
        for (int i = 0; i < frames::game_sprites; i++) {
            ryx_image_t* image = sprites[static_cast<size_t>(i % frames::game_sprite_images)];
            const frames::point at = frames::game_sprite_at(i, 0);
            const int32_t index = ryx_image_to_window(b->ryx, image, at.x, at.y);
            if (index < 0)
                return fail("instance");
            // The position in this list is the sprite number frame passes to game_sprite_at, so
            // the entries must stay in order of i.
            b->moving.emplace_back(image, index);
        }
        // Placed last, after map and sprites, the order in which frames_raw.cpp draws them. Its
        // top is at 1080 - 64 = 1016, so it covers the map's bottom row, which starts at 1024.
        if (ryx_image_to_window(b->ryx, b->hud, 0, frames::window_height - frames::hud_height) < 0)
            return fail("instance");
        return true;
    }
    case frames::kind::sprites:
    case frames::kind::many_images: {
        // The two workloads differ only here: with one image every instance shares it, with 64
        // instance i takes image i % 64.
        const int count = load.what == frames::kind::sprites ? 1 : frames::sprite_images;
        std::vector<ryx_image_t*> images;
        for (int n = 0; n < count; n++) {
            ryx_image_t* image = ryx_new_image(b->ryx, frames::sprite_side, frames::sprite_side);
            if (!image)
                return fail("sprite image");
            frames::sprite(n, image->pixels);
            images.push_back(image);
        }
        const std::vector<frames::point> at = frames::positions(load.instances, load.scale);
        // Tests the flag and not the scale, because W2L asks for a logical size at scale 1. W7
        // gets 1920 / 4 by 1080 / 4, which is 480 x 270, and its positions are divided by the same
        // 4.
        if (load.logical &&
            !ryx_set_logical_size(b->ryx, frames::window_width / load.scale,
                                  frames::window_height / load.scale, RYX_SCALE_INTEGER))
            return fail("logical size");
        for (size_t i = 0; i < at.size(); i++) {
            ryx_image_t* image = images[i % images.size()];
            const int32_t index = ryx_image_to_window(b->ryx, image, at[i].x, at[i].y);
            // The index is checked first, so a failed placement is never tinted.
            if (index < 0 || (load.tint && !ryx_set_instance_tint(image, index, 0xFFE0C0FF)))
                return fail("instance");
        }
        return true;
    }
    case frames::kind::sheet: {
        // One image, every instance showing its frame of it: one texture for the whole scene.
        ryx_image_t* sheet = ryx_new_image(b->ryx, frames::sheet_side, frames::sheet_side);
        if (!sheet)
            return fail("sheet image");
        frames::sheet(sheet->pixels);
        const std::vector<frames::point> at = frames::positions(load.instances);
        for (int i = 0; i < load.instances; i++) {
            // Instance 73 shows sprite 73 % 64 = 9, which is column 1, row 1 of the sheet, at (32,
            // 32).
            const frames::point cell = frames::sheet_cell(i % frames::sprite_images);
            const frames::point to = at[static_cast<size_t>(i)];
            const int32_t index = ryx_image_to_window(b->ryx, sheet, to.x, to.y);
            if (index < 0 || !ryx_set_instance_source(sheet, index, static_cast<uint32_t>(cell.x),
                                                      static_cast<uint32_t>(cell.y),
                                                      frames::sprite_side, frames::sprite_side))
                return fail("instance");
        }
        return true;
    }
    case frames::kind::tiles: {
        std::vector<ryx_image_t*> tiles;
        // All 512 images are made and filled, although the instances show only 50 of them: tile_of
        // picks 0, 10, 20 and so on up to 490.
        for (int n = 0; n < frames::tile_images; n++) {
            ryx_image_t* image = ryx_new_image(b->ryx, frames::tile_side, frames::tile_side);
            if (!image)
                return fail("tile image");
            frames::tile(n, 0, image->pixels);
            tiles.push_back(image);
        }
        // Instances 0, 50, 100 and 150 show this image, so one rewrite per frame changes four
        // places on screen.
        b->animated = tiles[0];
        for (int i = 0; i < load.instances; i++) {
            const frames::point at = frames::tile_position(i);
            ryx_image_t* tile = tiles[static_cast<size_t>(frames::tile_of(i))];
            const int32_t index = ryx_image_to_window(b->ryx, tile, at.x, at.y);
            if (index < 0)
                return fail("instance");
            b->tiles.emplace_back(tile, index);
            b->tile_at.push_back(at);
        }
        b->scroll = load.scroll;
        return true;
    }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    frames::options opt;
    if (!frames::parse(argc, argv, &opt))
        return frames::usage(argv[0]);

    bench b;
    b.clock.frames = opt.frames;
    b.ryx = ryx_init(frames::window_width, frames::window_height, "frames", false);
    // The comma operator discards fail's false and makes the exit status 1; bad arguments give 2
    // through usage.
    if (!b.ryx)
        return fail("ryx_init"), 1;
    // FRAMES_ATLAS=off: every image with a texture of its own, to compare memory and speed with
    // pages; set before the first image is made, as the switch requires.
    const char* atlas = std::getenv("FRAMES_ATLAS");
    if (atlas && std::strcmp(atlas, "off") == 0)
        ryx_ctx(b.ryx)->test.atlas_off = true;
    // The hook is installed only if setup succeeded, so frame never runs on a half-built scene.
    if (!setup(&b, *opt.load) || !ryx_loop_hook(b.ryx, frame, &b)) {
        ryx_terminate(b.ryx);
        return 1;
    }
    ryx_loop(b.ryx);
    // tick has already stored both clock readings, so neither the report nor the readback below
    // counts towards the result.
    b.clock.report(opt.load->name, "ryxq7");
    if (opt.crc) {
        // The software rasteriser keeps the back buffer across the swap: it still holds the
        // last frame, which is all this checksum is for (comparing against frames_raw).
        std::vector<uint8_t> shot(size_t{4} * frames::window_width * frames::window_height);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, frames::window_width, frames::window_height, GL_RGBA, GL_UNSIGNED_BYTE,
                     shot.data());
        std::printf("%s ryxq7 crc=%08x\n", opt.load->name, frames::crc32(shot.data(), shot.size()));
    }
    // Must follow the readback, which still needs the library's GL context.
    ryx_terminate(b.ryx);
    return 0;
}
