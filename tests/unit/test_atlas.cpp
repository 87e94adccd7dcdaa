// Atlas pages: small images share page textures, and nothing on screen may tell. Each scene of
// the table is drawn in two windows, pages on and off (every image with its own texture), on the
// fast and the depth-tested paths; the pictures must match byte for byte. Then that the pages are
// really used, and that churn leaves them bounded.
#include "RYXQ7/RYXQ7.h"
#include "render/ryx_render.h"
#include "ryx_internal.h"
#include "ryx_test_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{

constexpr int width = 320;
constexpr int height = 240;

// A pattern no two images or neighbouring pixels share, so that a texel taken from the wrong
// place, in the page or in the image, shows. Some pixels half transparent, to blend.
uint32_t pattern(uint32_t seed, uint32_t x, uint32_t y)
{
    uint32_t h = seed * 2654435761u ^ (x * 40503u + y * 9973u + 1u) * 2246822519u;
    h ^= h >> 15;
    h *= 2654435761u;
    h ^= h >> 13;
    return (h & 0xFFFFFF00u) | (((x + y) % 5 == 0) ? 0x80u : 0xFFu);
}

void fill(ryx_image_t* img, uint32_t seed)
{
    for (uint32_t y = 0; y < img->height; y++)
        for (uint32_t x = 0; x < img->width; x++)
            ryx_put_pixel(img, x, y, pattern(seed, x, y));
}

struct stage {
    ryx_t* ryx = nullptr;
    std::vector<ryx_image_t*> images;

    ryx_image_t* image(uint32_t w, uint32_t h)
    {
        ryx_image_t* img = ryx_new_image(ryx, w, h);
        EXPECT_NE(img, nullptr);
        if (img)
            fill(img, static_cast<uint32_t>(images.size()) + 1);
        images.push_back(img);
        return img;
    }
    int32_t place(ryx_image_t* img, int32_t x, int32_t y)
    {
        const int32_t index = ryx_image_to_window(ryx, img, x, y);
        EXPECT_GE(index, 0);
        return index;
    }
};

using step_fn = void (*)(stage& s, int frame);

struct picture_run {
    std::vector<std::vector<uint8_t>> frames;
    std::vector<std::vector<GLint>> programs;
    uint32_t single_program = 0;
};

// shapes, if given, receives the size of every page an image of the scene lies on at the end.
picture_run run_scene(step_fn step, int frames, bool atlas, bool depth_always,
                      std::set<std::pair<int32_t, int32_t>>* shapes = nullptr)
{
    picture_run out;
    ryx_set_setting(RYX_HEADLESS, 1);
    ryx_t* ryx = ryx_init(width, height, "atlas", false);
    EXPECT_NE(ryx, nullptr) << ryx_strerror(ryx_errno);
    if (!ryx)
        return out;
    ryx_ctx(ryx)->test.atlas_off = !atlas;
    ryx_ctx(ryx)->test.depth_always = depth_always;
    out.single_program = ryx_ctx(ryx)->batch.single_program;
    stage s;
    s.ryx = ryx;
    {
        ryx_test_frame frame(ryx);
        for (int f = 0; f < frames; f++) {
            step(s, f);
            frame.run();
            out.frames.push_back(frame.pixels());
            out.programs.push_back(frame.programs());
        }
    }
    for (const ryx_image_t* img : s.images)
        if (shapes && img && ryx_img_ctx(img)->page)
            shapes->emplace(ryx_img_ctx(img)->atlas_width, ryx_img_ctx(img)->atlas_height);
    ryx_terminate(ryx);
    return out;
}

// W3's scene in small: 64 images of 32 x 32, 400 instances.
void many_images(stage& s, int frame)
{
    if (frame > 0)
        return;
    for (int n = 0; n < 64; n++)
        s.image(32, 32);
    uint32_t seed = 5;
    for (int i = 0; i < 400; i++) {
        seed = seed * 1664525u + 1013904223u;
        s.place(s.images[static_cast<size_t>(i) % 64], static_cast<int32_t>(seed >> 8) % 300 - 10,
                static_cast<int32_t>(seed >> 20) % 230 - 10);
    }
}

// W4's tiles in small: a grid of 16 x 16 tiles from 40 images, one rewritten every frame.
void tiles(stage& s, int frame)
{
    if (frame == 0) {
        for (int n = 0; n < 40; n++)
            s.image(16, 16);
        for (int i = 0; i < 20 * 15; i++)
            s.place(s.images[static_cast<size_t>(i * 7) % 40], i % 20 * 16, i / 20 * 16);
    }
    fill(s.images[0], 100u + static_cast<uint32_t>(frame));
}

// Sides at the edges of the rule: 1 x 1, the limit, one above it on each side, odd sizes.
void sizes(stage& s, int frame)
{
    if (frame > 0)
        return;
    const uint32_t sides[][2] = {{1, 1},  {256, 256}, {257, 257}, {256, 257}, {257, 3},
                                 {7, 13}, {255, 3},   {1, 200},   {199, 1},   {3, 3}};
    int32_t x = -40;
    for (const auto& side : sides) {
        ryx_image_t* img = s.image(side[0], side[1]);
        s.place(img, x, (x * 7) % 50);
        s.place(img, x + 3, 120);
        x += 37;
    }
}

// Every transform that is exact on an own texture, on an image packed among neighbours whose
// pixels would show if a sample strayed out of its rectangle.
void transforms(stage& s, int frame)
{
    if (frame > 0)
        return;
    for (int n = 0; n < 6; n++)
        s.image(5 + static_cast<uint32_t>(n), 9);
    ryx_image_t* sheet = s.image(24, 16);
    for (int n = 0; n < 6; n++)
        s.image(9, 5 + static_cast<uint32_t>(n));
    struct sprite_case {
        int32_t x, y;
        bool source;
        float scale_x, scale_y;
        bool mirror_x, mirror_y;
        float degrees;
        bool centre;
    };
    const sprite_case cases[] = {
        {4, 4, false, 1, 1, false, false, 0, false},
        {40, 4, true, 1, 1, false, false, 0, false},
        {70, 4, false, 2, 3, false, false, 0, false},
        {130, 4, true, 3, 2, false, false, 0, false},
        {4, 70, false, 1, 1, true, false, 0, false},
        {40, 70, false, 1, 1, false, true, 0, false},
        {70, 70, true, 2, 2, true, true, 0, false},
        {140, 70, false, 1, 1, false, false, 90, false},
        {180, 70, false, 1, 1, false, false, 180, true},
        {220, 70, true, 1, 1, false, false, 270, true},
        {40, 140, true, 2, 1, true, false, 90, true},
        {120, 160, false, 1, 1, false, false, 270, false},
        {200, 140, true, 4, 4, false, true, 180, false},
        {300, 200, false, 3, 3, false, false, 90, true},
    };
    for (const sprite_case& c : cases) {
        const int32_t i = s.place(sheet, c.x, c.y);
        if (c.source) {
            EXPECT_TRUE(ryx_set_instance_source(sheet, i, 3, 2, 13, 11));
        }
        EXPECT_TRUE(ryx_set_instance_scale(sheet, i, c.scale_x, c.scale_y));
        EXPECT_TRUE(ryx_set_instance_mirror(sheet, i, c.mirror_x, c.mirror_y));
        const float w = (c.source ? 13.0f : 24.0f) * c.scale_x;
        const float h = (c.source ? 11.0f : 16.0f) * c.scale_y;
        EXPECT_TRUE(ryx_set_instance_rotation(sheet, i, c.degrees, c.centre ? w / 2 : 0,
                                              c.centre ? h / 2 : 0));
    }
    for (size_t n = 0; n < s.images.size(); n++)
        if (s.images[n] != sheet)
            s.place(s.images[n], static_cast<int32_t>(n) * 20, 220);
}

// Source rectangles that a resize leaves reaching past the image's edge, on a sheet packed
// among neighbours: the part outside repeats the edge texels, at a scale, mirrored and turned,
// and for a rectangle wholly outside; a later resize brings them inside again.
void source_past_edge(stage& s, int frame)
{
    if (frame == 0) {
        for (int n = 0; n < 4; n++)
            s.image(7, 5);
        ryx_image_t* sheet = s.image(6, 4);
        for (int n = 0; n < 4; n++)
            s.image(5, 7);
        struct {
            int32_t x, y;
            uint32_t sx, sy, sw, sh;
            bool mirror;
            float degrees;
        } cases[] = {
            {4, 4, 2, 0, 4, 4, false, 0},    {40, 4, 2, 1, 4, 3, true, 0},
            {80, 4, 4, 0, 2, 4, false, 0},   {130, 4, 0, 0, 6, 4, true, 90},
            {4, 60, 1, 1, 5, 3, false, 180},
        };
        for (const auto& c : cases) {
            const int32_t i = s.place(sheet, c.x, c.y);
            EXPECT_TRUE(ryx_set_instance_source(sheet, i, c.sx, c.sy, c.sw, c.sh));
            EXPECT_TRUE(ryx_set_instance_scale(sheet, i, 4, 4));
            EXPECT_TRUE(ryx_set_instance_mirror(sheet, i, c.mirror, c.mirror));
            EXPECT_TRUE(ryx_set_instance_rotation(sheet, i, c.degrees, 8, 8));
        }
        for (size_t n = 0; n < s.images.size(); n++)
            if (s.images[n] != sheet)
                s.place(s.images[n], static_cast<int32_t>(n) * 20, 200);
        return;
    }
    ryx_image_t* sheet = s.images[4];
    if (frame == 1) {
        ASSERT_TRUE(ryx_resize_image(sheet, 4, 3));
        fill(sheet, 99);
    } else if (frame == 2) {
        ASSERT_TRUE(ryx_resize_image(sheet, 6, 4));
        fill(sheet, 98);
    }
}

// Images resized (within the limit, across it and back), deleted and made between frames.
void churn(stage& s, int frame)
{
    if (frame == 0) {
        for (int n = 0; n < 12; n++)
            s.place(s.image(10 + static_cast<uint32_t>(n), 12), n * 25, n * 17);
        return;
    }
    ryx_image_t* a = s.images[static_cast<size_t>(frame) % s.images.size()];
    const uint32_t grown[] = {40, 300, 9, 256, 257, 3};
    const uint32_t side = grown[static_cast<size_t>(frame) % 6];
    EXPECT_TRUE(ryx_resize_image(a, side, side / 2 + 1));
    fill(a, 50u + static_cast<uint32_t>(frame));
    ryx_image_t* gone = s.images[static_cast<size_t>(frame * 5) % s.images.size()];
    if (gone != a) {
        ryx_delete_image(s.ryx, gone);
        s.images.erase(std::find(s.images.begin(), s.images.end(), gone));
    }
    ryx_image_t* made = s.image(20 + static_cast<uint32_t>(frame), 7);
    s.place(made, frame * 30, 100);
    s.place(made, 200 - frame * 9, 30 + frame * 11);
}

// More rectangles than one full page holds: 70 images of 256 x 256.
void pages(stage& s, int frame)
{
    if (frame > 0)
        return;
    for (int n = 0; n < 70; n++)
        s.place(s.image(256, 256), (n * 37) % 300 - 100, (n * 53) % 220 - 100);
}

// More textures than a batch's 16 units: 20 large images interleaved with small ones on pages.
void many_textures(stage& s, int frame)
{
    if (frame > 0)
        return;
    for (int n = 0; n < 20; n++) {
        ryx_image_t* large = s.image(260, 6);
        ryx_image_t* small = s.image(12, 12);
        s.place(large, -(n * 11), n * 11);
        s.place(small, n * 15, n * 11 + 3);
        s.place(large, 60 - n * 3, n * 12 + 1);
    }
}

// A game's frame: a full-window background, sprites from two images, a HUD wider than a page
// rectangle; three runs of one texture each once the sprites share a page.
void game_frame(stage& s, int frame)
{
    if (frame > 0)
        return;
    ryx_image_t* background = s.image(width, height);
    ryx_image_t* hero = s.image(16, 16);
    ryx_image_t* coin = s.image(8, 8);
    ryx_image_t* hud = s.image(300, 20);
    s.place(background, 0, 0);
    for (int i = 0; i < 30; i++)
        s.place(i % 3 ? coin : hero, (i * 41) % 300, (i * 29) % 200);
    s.place(hud, 10, 215);
}

struct scene_case {
    const char* name;
    step_fn step;
    int frames;
};

const scene_case scenes[] = {
    {"64 small images", many_images, 1},
    {"tiles", tiles, 2},
    {"sizes", sizes, 1},
    {"transforms", transforms, 1},
    {"churn", churn, 7},
    {"two pages", pages, 1},
    {"many textures", many_textures, 1},
    {"game frame", game_frame, 1},
    {"source past a resized edge", source_past_edge, 3},
};

TEST(Atlas, PagesDrawTheSamePixelsAsOwnTextures)
{
    for (const scene_case& c : scenes) {
        for (bool depth_always : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (depth_always ? ", depth tested" : ""));
            const picture_run own = run_scene(c.step, c.frames, false, depth_always);
            const picture_run paged = run_scene(c.step, c.frames, true, depth_always);
            ASSERT_EQ(own.frames.size(), paged.frames.size());
            for (size_t f = 0; f < own.frames.size(); f++) {
                SCOPED_TRACE(testing::Message() << "frame " << f);
                ASSERT_EQ(own.frames[f].size(), paged.frames[f].size());
                size_t differ = 0;
                for (size_t i = 0; i < own.frames[f].size(); i++)
                    differ += own.frames[f][i] != paged.frames[f][i];
                EXPECT_EQ(differ, 0u);
            }
        }
    }
}

// Pages grow narrow and tall where the driver's textures allow, square where they stop at 2048,
// and draw the same pixels at every shape: each driver's limit is played by answering the
// library's question for it.
TEST(Atlas, PagesTakeTheShapeTheDriverAllows)
{
    static GLint reported = 0;
    static PFNGLGETINTEGERVPROC real = nullptr;
    // The window's start loads the GL pointers afresh, so the answer goes in once it is open.
    const step_fn limited_pages = [](stage& s, int frame) {
        ryx_test_swap<PFNGLGETINTEGERVPROC> limit(glad_glGetIntegerv, [](GLenum name, GLint* data) {
            real(name, data);
            if (name == GL_MAX_TEXTURE_SIZE)
                *data = std::min(*data, reported);
        });
        real = limit.original();
        pages(s, frame);
    };
    const struct {
        GLint most;
        int32_t width, height;
    } cases[] = {{16384, 512, 8192}, {8192, 512, 8192},  {6000, 1024, 4096},
                 {4096, 1024, 4096}, {2048, 2048, 2048}, {1024, 1024, 1024}};
    const picture_run own = run_scene(pages, 1, false, false);
    ASSERT_EQ(own.frames.size(), 1u);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "GL_MAX_TEXTURE_SIZE " << c.most);
        reported = c.most;
        std::set<std::pair<int32_t, int32_t>> shapes;
        const picture_run paged = run_scene(limited_pages, 1, true, false, &shapes);
        ASSERT_EQ(paged.frames.size(), 1u);
        EXPECT_TRUE(own.frames[0] == paged.frames[0]);
        // The first pages are full; the last may still be growing, taller first.
        ASSERT_FALSE(shapes.empty());
        EXPECT_EQ(*shapes.rbegin(), std::make_pair(c.width, c.height));
        for (const auto& shape : shapes)
            EXPECT_TRUE(shape.first <= c.width && shape.second <= c.height &&
                        (shape.first == 512 || shape.second == c.height));
    }
}

// Free rotation: a sample lands anywhere in a texel, and the page's coordinates round apart from
// the own texture's, so a pixel near a texel edge may show the texel beside it. What holds is
// that it is always a texel of the same image: the border keeps every neighbour out. This is the
// test that shows the border: sampling elsewhere is exact, so the table above passes without it.
TEST(Atlas, FreeRotationShowsOnlyTheImagesOwnTexels)
{
    constexpr uint32_t neighbour = 0x00FF00FF;
    const step_fn scene = [](stage& s, int) {
        for (int n = 0; n < 8; n++) {
            ryx_image_t* other = ryx_new_image(s.ryx, 9, 9);
            for (uint32_t y = 0; y < 9; y++)
                for (uint32_t x = 0; x < 9; x++)
                    ryx_put_pixel(other, x, y, neighbour);
            if (n == 4) {
                // Opaque greys only: every pixel the sprite covers is one of its own.
                ryx_image_t* sprite = ryx_new_image(s.ryx, 20, 14);
                for (uint32_t y = 0; y < 14; y++)
                    for (uint32_t x = 0; x < 20; x++)
                        ryx_put_pixel(sprite, x, y,
                                      ((x * 11 + y * 5) % 200 + 20) * 0x01010100u | 0xFF);
                const float angles[] = {17.0f, 30.0f, 45.0f, 133.0f, 301.5f};
                for (int i = 0; i < 5; i++) {
                    const int32_t index = s.place(sprite, 20 + i * 60, 60);
                    EXPECT_TRUE(ryx_set_instance_scale(sprite, index, 2.5f, 2.5f));
                    EXPECT_TRUE(ryx_set_instance_rotation(sprite, index, angles[i], 25.0f, 17.5f));
                }
                // Quarter turns about a half-pixel pivot put the corners on pixel centres: the
                // fragments on an edge sample exactly at the image's far edge, where an own
                // texture clamps and a page reads the border. (Every other sample of these lies
                // on a texel edge too, so they are not exact either way.)
                for (int i = 0; i < 4; i++) {
                    const int32_t index = s.place(sprite, 20 + i * 60, 170);
                    EXPECT_TRUE(ryx_set_instance_mirror(sprite, index, i & 1, i & 2));
                    EXPECT_TRUE(ryx_set_instance_rotation(sprite, index, i < 2 ? 90.0f : 270.0f,
                                                          10.5f, 7.0f));
                }
            }
        }
    };
    const picture_run own = run_scene(scene, 1, false, false);
    const picture_run paged = run_scene(scene, 1, true, false);
    ASSERT_EQ(own.frames.size(), 1u);
    ASSERT_EQ(paged.frames.size(), 1u);
    const std::vector<uint8_t>& a = own.frames[0];
    const std::vector<uint8_t>& b = paged.frames[0];
    size_t covered = 0, free_covered = 0, differ = 0;
    for (size_t i = 0; i + 3 < a.size(); i += 4) {
        const uint32_t pa = uint32_t{a[i]} << 16 | uint32_t{a[i + 1]} << 8 | a[i + 2];
        const uint32_t pb = uint32_t{b[i]} << 16 | uint32_t{b[i + 1]} << 8 | b[i + 2];
        EXPECT_NE(pb, neighbour >> 8);
        const uint32_t level = pb & 0xFF;
        const bool grey =
            pb >> 16 == level && (pb >> 8 & 0xFF) == level && level >= 20 && level < 220;
        if (pa != 0x333333u) {
            covered++;
            EXPECT_TRUE(grey) << std::hex << pb;
        }
        // Rows are read bottom first; the free turns lie above y = 150.
        const size_t y = height - 1 - i / 4 / width;
        if (y < 150) {
            free_covered += pa != 0x333333u;
            differ += pa != pb;
        }
    }
    ASSERT_GT(covered, 1000u);
    // Near-edge samples only: far fewer than one pixel in fifty.
    EXPECT_LT(differ * 50, free_covered);
}

TEST(Atlas, SixtyFourSmallImagesDrawInOneCallOnTheOneSamplerProgram)
{
    const picture_run paged = run_scene(many_images, 1, true, false);
    ASSERT_NE(paged.single_program, 0u);
    ASSERT_EQ(paged.programs.size(), 1u);
    EXPECT_EQ(paged.programs[0], std::vector<GLint>{static_cast<GLint>(paged.single_program)});
    // And without pages, the same scene needs 4 batches of 16 textures on the sixteen-way one.
    const picture_run own = run_scene(many_images, 1, false, false);
    ASSERT_EQ(own.programs.size(), 1u);
    EXPECT_GT(own.programs[0].size(), 1u);
}

TEST(Atlas, BackgroundSpritesAndHudDrawRunByRunOnTheOneSamplerProgram)
{
    const picture_run paged = run_scene(game_frame, 1, true, false);
    ASSERT_EQ(paged.programs.size(), 1u);
    const std::vector<GLint> runs(3, static_cast<GLint>(paged.single_program));
    EXPECT_EQ(paged.programs[0], runs);
    // Without pages the sprites alternate between two textures: many short runs, one call on
    // the sixteen-way program.
    const picture_run own = run_scene(game_frame, 1, false, false);
    ASSERT_EQ(own.programs.size(), 1u);
    ASSERT_EQ(own.programs[0].size(), 1u);
    EXPECT_NE(own.programs[0][0], static_cast<GLint>(own.single_program));
}

TEST(Atlas, OnlySmallImagesTakeAPageRectangle)
{
    ryx_set_setting(RYX_HEADLESS, 1);
    ryx_t* ryx = ryx_init(64, 48, "atlas", false);
    ASSERT_NE(ryx, nullptr) << ryx_strerror(ryx_errno);
    ryx_image_t* small = ryx_new_image(ryx, 256, 256);
    ryx_image_t* tall = ryx_new_image(ryx, 3, 257);
    ryx_image_t* wide = ryx_new_image(ryx, 300, 200);
    ASSERT_TRUE(small && tall && wide);
    EXPECT_NE(ryx_img_ctx(small)->page, 0u);
    EXPECT_EQ(ryx_img_ctx(tall)->page, 0u);
    EXPECT_EQ(ryx_img_ctx(wide)->page, 0u);
    const std::set<uint32_t> textures = {ryx_img_ctx(small)->texture, ryx_img_ctx(tall)->texture,
                                         ryx_img_ctx(wide)->texture};
    EXPECT_EQ(textures.size(), 3u);
    // Resizing moves an image between the two: the page gives the rectangle back.
    ASSERT_TRUE(ryx_resize_image(small, 400, 10));
    EXPECT_EQ(ryx_img_ctx(small)->page, 0u);
    ASSERT_TRUE(ryx_resize_image(wide, 10, 10));
    EXPECT_NE(ryx_img_ctx(wide)->page, 0u);
    EXPECT_EQ(ryx_atlas_pages(ryx_ctx(ryx), nullptr), 1u);
    ryx_terminate(ryx);
}

// --- Sending only what changed ---

// What a page holds for an image, border and all, read from the page through a framebuffer
// (glGetTexImage is not in GL ES), and what it ought to hold: the pixels with each edge repeated.
std::vector<uint8_t> page_holds(const ryx_image_t* img)
{
    const ryx_image_context_t* c = ryx_img_ctx(img);
    const GLsizei w = static_cast<GLsizei>(img->width + 2);
    const GLsizei h = static_cast<GLsizei>(img->height + 2);
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    GLint bound = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fb);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, c->texture, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(c->atlas_x - 1, c->atlas_y - 1, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(bound));
    glDeleteFramebuffers(1, &fb);
    return out;
}

std::vector<uint8_t> bordered(const ryx_image_t* img)
{
    const uint32_t w = img->width;
    const uint32_t h = img->height;
    std::vector<uint8_t> out;
    for (uint32_t y = 0; y < h + 2; y++)
        for (uint32_t x = 0; x < w + 2; x++) {
            const uint32_t sx = std::min(std::max(x, 1u) - 1, w - 1);
            const uint32_t sy = std::min(std::max(y, 1u) - 1, h - 1);
            const uint8_t* p = img->pixels + (static_cast<size_t>(sy) * w + sx) * 4;
            out.insert(out.end(), p, p + 4);
        }
    return out;
}

// The glTexSubImage2D calls of the frames run while it lives: texture, width, rows.
using sent_rect = std::tuple<GLuint, GLsizei, GLsizei>;
std::vector<sent_rect> g_sends;
PFNGLTEXSUBIMAGE2DPROC g_real_send = nullptr;

void APIENTRY record_send(GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h,
                          GLenum format, GLenum type, const void* pixels)
{
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    g_sends.emplace_back(static_cast<GLuint>(texture), w, h);
    g_real_send(target, level, x, y, w, h, format, type, pixels);
}

struct send_log {
    ryx_test_swap<PFNGLTEXSUBIMAGE2DPROC> swap{glad_glTexSubImage2D, record_send};
    send_log()
    {
        g_real_send = swap.original();
        g_sends.clear();
    }
};

void set_bytes(uint8_t* p, uint32_t colour)
{
    p[0] = static_cast<uint8_t>(colour >> 24);
    p[1] = static_cast<uint8_t>(colour >> 16);
    p[2] = static_cast<uint8_t>(colour >> 8);
    p[3] = static_cast<uint8_t>(colour);
}

using writer_fn = void (*)(ryx_image_t* img, uint32_t x, uint32_t y, uint32_t colour);

// A page image written between frames, one pixel at a time, by each of the ways a program has:
// the next frame draws the new pixel, the page holds exactly the pixels (its border included),
// and only the rows that changed were sent, once however many instances show the image. A frame
// after no write, or after writing what was already there, sends nothing.
TEST(Atlas, PagesHoldThePixelsWhoeverWroteThemAndOnlyChangedRowsAreSent)
{
    ryx_set_setting(RYX_HEADLESS, 1);
    ryx_t* ryx = ryx_init(width, height, "atlas", false);
    ASSERT_NE(ryx, nullptr) << ryx_strerror(ryx_errno);
    ryx_image_t* img = ryx_new_image(ryx, 16, 12);
    ryx_image_t* other = ryx_new_image(ryx, 8, 8);
    ASSERT_TRUE(img && other);
    ASSERT_NE(ryx_img_ctx(img)->page, 0u);
    fill(img, 1);
    fill(other, 2);
    ASSERT_GE(ryx_image_to_window(ryx, img, 0, 0), 0);
    ASSERT_GE(ryx_image_to_window(ryx, img, 100, 100), 0);
    ASSERT_GE(ryx_image_to_window(ryx, other, 40, 0), 0);
    const GLuint page = ryx_img_ctx(img)->texture;
    const size_t bytes = size_t{16} * 12 * 4;

    struct writer_case {
        const char* name;
        writer_fn write;
    };
    const writer_case writers[] = {
        {"a store into pixels",
         [](ryx_image_t* i, uint32_t x, uint32_t y, uint32_t c) {
             set_bytes(i->pixels + (y * i->width + x) * 4, c);
         }},
        {"ryx_put_pixel", ryx_put_pixel},
        {"a drawing call",
         [](ryx_image_t* i, uint32_t x, uint32_t y, uint32_t c) {
             ryx_fill_rect(i, static_cast<int32_t>(x), static_cast<int32_t>(y), 1, 1, c);
         }},
        {"memcpy of a whole picture",
         [](ryx_image_t* i, uint32_t x, uint32_t y, uint32_t c) {
             std::vector<uint8_t> picture(i->pixels, i->pixels + i->width * i->height * 4);
             set_bytes(&picture[(y * i->width + x) * 4], c);
             std::memcpy(i->pixels, picture.data(), picture.size());
         }},
    };
    // The first and last rows are sent with the border row that repeats them.
    const struct {
        uint32_t x, y;
        GLsizei rows;
    } spots[] = {{0, 0, 2}, {15, 11, 2}, {7, 5, 1}, {15, 0, 2}, {0, 10, 1}};

    ryx_test_frame frame(ryx);
    {
        send_log log;
        frame.run();
        EXPECT_EQ(g_sends, (std::vector<sent_rect>{{page, 18, 14},
                                                   {page, 10, 10}})); // whole, the first time
    }
    const std::vector<uint8_t> first(img->pixels, img->pixels + bytes);
    uint32_t colour = 0x10203000u;
    for (const writer_case& w : writers) {
        for (const auto& spot : spots) {
            SCOPED_TRACE(testing::Message() << w.name << " at " << spot.x << ", " << spot.y);
            colour += 0x01030500u;
            w.write(img, spot.x, spot.y, colour | 0xFFu);
            send_log log;
            frame.run();
            EXPECT_EQ(g_sends, (std::vector<sent_rect>{{page, 18, spot.rows}}));
            EXPECT_EQ(frame.rgb(static_cast<int>(spot.x), static_cast<int>(spot.y)), colour >> 8);
            EXPECT_EQ(frame.rgb(100 + static_cast<int>(spot.x), 100 + static_cast<int>(spot.y)),
                      colour >> 8);
            EXPECT_EQ(page_holds(img), bordered(img));
            EXPECT_EQ(page_holds(other), bordered(other));
        }
    }
    {
        SCOPED_TRACE("nothing written, then the same colour written again");
        send_log log;
        frame.run();
        const uint8_t* p = img->pixels + (5 * 16 + 7) * 4;
        ryx_put_pixel(img, 7, 5,
                      uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]);
        frame.run();
        EXPECT_TRUE(g_sends.empty());
    }
    {
        SCOPED_TRACE("back to the first picture: rows 0, 5, 10 and 11 differ from the page");
        std::memcpy(img->pixels, first.data(), bytes);
        send_log log;
        frame.run();
        EXPECT_EQ(g_sends, (std::vector<sent_rect>{{page, 18, 14}}));
        EXPECT_EQ(page_holds(img), bordered(img));
    }
    ryx_terminate(ryx);
}

// The copy of what a page holds is the rectangle's: an image that its page moves (the page grows
// when another image needs room) or that a resize moves is sent whole at its next frame, its
// pixels unchanged or not; off the pages and back again, the same.
TEST(Atlas, AnImageMovedOnItsPageIsSentWhole)
{
    ryx_set_setting(RYX_HEADLESS, 1);
    ryx_t* ryx = ryx_init(width, height, "atlas", false);
    ASSERT_NE(ryx, nullptr) << ryx_strerror(ryx_errno);
    ryx_image_t* img = ryx_new_image(ryx, 16, 12);
    ASSERT_NE(img, nullptr);
    fill(img, 3);
    ASSERT_GE(ryx_image_to_window(ryx, img, 0, 0), 0);
    ryx_test_frame frame(ryx);
    frame.run();
    auto sent_whole = [&](const char* what) {
        SCOPED_TRACE(what);
        send_log log;
        frame.run();
        const ryx_image_context_t* c = ryx_img_ctx(img);
        ASSERT_NE(c->page, 0u);
        EXPECT_EQ(g_sends,
                  (std::vector<sent_rect>{{c->texture, static_cast<GLsizei>(img->width + 2),
                                           static_cast<GLsizei>(img->height + 2)}}));
        EXPECT_EQ(page_holds(img), bordered(img));
    };
    // 80 more images of 64 x 64 do not fit the first 512 x 512 page: it grows, in new storage.
    const int32_t shape = ryx_img_ctx(img)->atlas_height;
    for (int n = 0; n < 80; n++)
        ASSERT_NE(ryx_new_image(ryx, 64, 64), nullptr);
    ASSERT_NE(ryx_img_ctx(img)->atlas_height, shape);
    sent_whole("the page grew");
    ASSERT_TRUE(ryx_resize_image(img, 20, 10));
    sent_whole("resized, its pixels left as the realloc left them");
    ASSERT_TRUE(ryx_resize_image(img, 300, 10));
    frame.run();
    ASSERT_TRUE(ryx_resize_image(img, 20, 10));
    sent_whole("back from a texture of its own");
    ryx_terminate(ryx);
}

// 100 000 creations, deletions and resizes, with a frame every thousand: the pages follow what
// lives, not what has lived.
TEST(Atlas, ChurnLeavesPageCountAndMemoryBounded)
{
    ryx_set_setting(RYX_HEADLESS, 1);
    ryx_t* ryx = ryx_init(64, 48, "atlas", false);
    ASSERT_NE(ryx, nullptr) << ryx_strerror(ryx_errno);
    std::vector<ryx_image_t*> live;
    uint32_t seed = 11;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    uint32_t most_pages = 0;
    uint64_t most_texels = 0;
    {
        ryx_test_frame frame(ryx);
        for (int op = 0; op < 100000; op++) {
            const uint32_t what = next(3);
            if (what == 0 || live.size() < 20) {
                if (live.size() < 200) {
                    ryx_image_t* img = ryx_new_image(ryx, 1 + next(240), 1 + next(240));
                    ASSERT_NE(img, nullptr);
                    ryx_image_to_window(ryx, img, static_cast<int32_t>(next(64)) - 8,
                                        static_cast<int32_t>(next(48)) - 8);
                    live.push_back(img);
                }
            } else if (what == 1) {
                const size_t at = next(static_cast<uint32_t>(live.size()));
                ryx_delete_image(ryx, live[at]);
                live[at] = live.back();
                live.pop_back();
            } else {
                // Now and then over the limit, so that images also leave pages and come back.
                const uint32_t side = next(20) == 0 ? 300 : 1 + next(240);
                ASSERT_TRUE(ryx_resize_image(live[next(static_cast<uint32_t>(live.size()))], side,
                                             1 + next(240)));
            }
            if (op % 1000 == 999) {
                frame.run();
                uint64_t texels = 0;
                most_pages = std::max(most_pages, ryx_atlas_pages(ryx_ctx(ryx), &texels));
                most_texels = std::max(most_texels, texels);
            }
        }
    }
    // 200 images of at most 242 x 242 with borders: under 12M texels, under three full pages.
    EXPECT_LE(most_pages, 5u);
    EXPECT_LE(most_texels, uint64_t{5} * RYX_ATLAS_PAGE * RYX_ATLAS_PAGE);
    for (ryx_image_t* img : live)
        ryx_delete_image(ryx, img);
    uint64_t texels = 0;
    EXPECT_EQ(ryx_atlas_pages(ryx_ctx(ryx), &texels), 1u);
    EXPECT_EQ(texels, uint64_t{RYX_ATLAS_FIRST_PAGE} * RYX_ATLAS_FIRST_PAGE);
    ryx_terminate(ryx);
}

} // namespace
