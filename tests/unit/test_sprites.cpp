// Sprites: instances that show a rectangle of their image, scaled, mirrored and turned. Pictures
// are read back and compared pixel by pixel with a reference computed here from the image's
// bytes by the inverse mapping (window pixel to source pixel), not by the library's forward one.
#include "RYXQ7/RYXQ7.h"
#include "render/ryx_render.h"
#include "ryx_internal.h"
#include "ryx_test_frame.h"
#include "ryx_test_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace
{

constexpr uint32_t grey = 0x333333; // the clear colour

// Every pixel of a sheet its own opaque colour, none of them grey: any misplaced pixel shows.
uint32_t sheet_colour(uint32_t x, uint32_t y)
{
    return (16 + 12 * x) << 24 | (16 + 24 * y) << 16 | 0xC000u | 0xFFu;
}

// What an instance shows; each setter returns a changed copy, so a case reads as a chain.
struct props {
    uint32_t sx = 0, sy = 0, sw = 0, sh = 0; // sw == 0: the whole image
    float scale_x = 1, scale_y = 1;
    bool mirror_x = false, mirror_y = false;
    float degrees = 0, pivot_x = 0, pivot_y = 0;

    props region(uint32_t x, uint32_t y, uint32_t w, uint32_t h) const
    {
        props p = *this;
        p.sx = x, p.sy = y, p.sw = w, p.sh = h;
        return p;
    }
    props scale(float x, float y) const
    {
        props p = *this;
        p.scale_x = x, p.scale_y = y;
        return p;
    }
    props mirror(bool x, bool y) const
    {
        props p = *this;
        p.mirror_x = x, p.mirror_y = y;
        return p;
    }
    props turn(float deg, float px = 0, float py = 0) const
    {
        props p = *this;
        p.degrees = deg, p.pivot_x = px, p.pivot_y = py;
        return p;
    }
};

struct placed {
    const ryx_image_t* image;
    int32_t x, y;
    props p;
};

// What the window shows at pixel (px, py) for one instance: the source pixel whose area holds
// the pixel's centre once the turn is undone, or nothing. `near_edge` is raised when that centre
// lies, inside the quad or just outside it, so close to a source pixel's edge that rounding may
// go either way.
bool reference(const placed& in, int px, int py, uint32_t* rgb, bool* near_edge)
{
    const props& p = in.p;
    const uint32_t sw = p.sw ? p.sw : in.image->width;
    const uint32_t sh = p.sw ? p.sh : in.image->height;
    const double radians = double{p.degrees} * 3.14159265358979323846 / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    const double rx = px + 0.5 - (in.x + double{p.pivot_x});
    const double ry = py + 0.5 - (in.y + double{p.pivot_y});
    // The clockwise turn undone, back in the quad's own pixels, then in source pixels.
    const double tx = (rx * c + ry * s + p.pivot_x) / p.scale_x;
    const double ty = (-rx * s + ry * c + p.pivot_y) / p.scale_y;
    const double fx = tx - std::floor(tx), fy = ty - std::floor(ty);
    if (tx > -0.05 && ty > -0.05 && tx < sw + 0.05 && ty < sh + 0.05 &&
        (fx < 0.02 || fx > 0.98 || fy < 0.02 || fy > 0.98))
        *near_edge = true;
    if (tx < 0 || ty < 0 || tx >= sw || ty >= sh)
        return false;
    uint32_t i = static_cast<uint32_t>(tx), j = static_cast<uint32_t>(ty);
    if (p.mirror_x)
        i = sw - 1 - i;
    if (p.mirror_y)
        j = sh - 1 - j;
    const uint8_t* b = in.image->pixels + 4 * ((p.sy + j) * in.image->width + p.sx + i);
    *rgb = uint32_t{b[0]} << 16 | uint32_t{b[1]} << 8 | b[2];
    return true;
}

class Sprites : public RyxWindow
{
  protected:
    // The quads' texture coordinates are checked as an own texture gives them; test_atlas checks
    // that pages draw the same pixels.
    Sprites() : RyxWindow(64, 48, "sprites") { own_textures = true; }

    ryx_image_t* sheet(uint32_t width, uint32_t height)
    {
        ryx_image_t* img = ryx_new_image(ryx, width, height);
        EXPECT_NE(img, nullptr);
        for (uint32_t y = 0; y < height; y++)
            for (uint32_t x = 0; x < width; x++)
                ryx_put_pixel(img, x, y, sheet_colour(x, y));
        return img;
    }

    // Sets every property of the instance from p, defaults included.
    static void apply(ryx_image_t* img, int32_t index, const props& p)
    {
        if (p.sw)
            EXPECT_TRUE(ryx_set_instance_source(img, index, p.sx, p.sy, p.sw, p.sh));
        else
            EXPECT_TRUE(ryx_set_instance_source(img, index, 0, 0, img->width, img->height));
        EXPECT_TRUE(ryx_set_instance_scale(img, index, p.scale_x, p.scale_y));
        EXPECT_TRUE(ryx_set_instance_mirror(img, index, p.mirror_x, p.mirror_y));
        EXPECT_TRUE(ryx_set_instance_rotation(img, index, p.degrees, p.pivot_x, p.pivot_y));
    }

    // Every pixel of the frame against the reference of the instances (in drawing order).
    // Returns how many pixels were left out as too close to a source pixel's edge to call.
    static int expect_picture(const ryx_test_frame& frame, const std::vector<placed>& scene)
    {
        int mismatches = 0, skipped = 0;
        for (int y = 0; y < frame.height(); y++)
            for (int x = 0; x < frame.width(); x++) {
                uint32_t want = grey;
                bool near_edge = false;
                for (const placed& in : scene) {
                    uint32_t rgb = 0;
                    if (reference(in, x, y, &rgb, &near_edge))
                        want = rgb;
                }
                if (near_edge) {
                    skipped++;
                    continue;
                }
                const uint32_t got = frame.rgb(x, y);
                if (got != want && mismatches++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got
                                  << " instead of " << want;
            }
        EXPECT_EQ(mismatches, 0);
        return skipped;
    }

    ryx_context_t* ctx() const { return ryx_ctx(ryx); }
};

TEST_F(Sprites, EachPropertyDrawsWhatTheSourcePixelsSay)
{
    ryx_image_t* img = sheet(4, 4);
    ASSERT_EQ(ryx_image_to_window(ryx, img, 24, 16), 0);
    ryx_test_frame frame(ryx);
    const struct {
        const char* name;
        props p;
        bool exact; // no pixel centre falls near a source pixel's edge
    } cases[] = {
        {"whole image", {}, true},
        {"2 x 2 region at (1, 1)", props().region(1, 1, 2, 2), true},
        {"scale 3", props().scale(3, 3), true},
        {"scale 2 x 3 of a region", props().region(1, 0, 3, 2).scale(2, 3), true},
        {"mirrored left to right", props().mirror(true, false), true},
        {"mirrored top to bottom", props().mirror(false, true), true},
        {"mirrored both ways", props().mirror(true, true), true},
        {"90 about the top-left", props().turn(90), true},
        {"180 about the top-left", props().turn(180), true},
        {"270 about the top-left", props().turn(270), true},
        {"90 about the centre", props().turn(90, 2, 2), true},
        {"180 about the centre", props().turn(180, 2, 2), true},
        {"270 about the centre", props().turn(270, 2, 2), true},
        {"-90 is 270", props().turn(-90, 2, 2), true},
        {"450 is 90", props().turn(450, 2, 2), true},
        {"region, scaled, mirrored, turned about its centre",
         props().region(1, 0, 3, 2).scale(2, 2).mirror(true, false).turn(90, 3, 2), true},
        {"30 about the centre, scale 4", props().scale(4, 4).turn(30, 8, 8), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        apply(img, 0, c.p);
        frame.run();
        const int skipped = expect_picture(frame, {{img, 24, 16, c.p}});
        if (c.exact)
            EXPECT_EQ(skipped, 0);
        else
            EXPECT_LT(skipped, 64) << "most of the 256 pixels are checked";
    }
}

TEST_F(Sprites, RectangleChangedBetweenFramesAnimatesInPlace)
{
    ryx_image_t* img = sheet(8, 4); // two 4 x 4 frames side by side
    ASSERT_EQ(ryx_image_to_window(ryx, img, 10, 10), 0);
    ryx_test_frame frame(ryx);
    for (uint32_t step = 0; step < 4; step++) {
        SCOPED_TRACE(step);
        const props p = props().region(4 * (step % 2), 0, 4, 4);
        ASSERT_TRUE(ryx_set_instance_source(img, 0, p.sx, p.sy, p.sw, p.sh));
        frame.run();
        expect_picture(frame, {{img, 10, 10, p}});
    }
}

TEST_F(Sprites, FramesOfOneSheetShareOneDrawCallOnOneSampler)
{
    ryx_image_t* img = sheet(16, 4); // four 4 x 4 frames
    std::vector<placed> scene;
    for (int32_t i = 0; i < 4; i++) {
        const float scale = 1 + static_cast<float>(i);
        const props p = props()
                            .region(4 * static_cast<uint32_t>(i), 0, 4, 4)
                            .scale(scale, scale)
                            .mirror(i % 2 == 1, false);
        const int32_t x = 2 + 15 * i, y = 4;
        ASSERT_EQ(ryx_image_to_window(ryx, img, x, y), i);
        apply(img, i, p);
        scene.push_back({img, x, y, p});
    }
    ryx_test_frame frame(ryx);
    frame.run();
    expect_picture(frame, scene);
    // One texture: the batch takes the one-sampler program, in a single draw.
    ASSERT_NE(ctx()->batch.single_program, 0u);
    EXPECT_EQ(frame.programs(),
              std::vector<GLint>{static_cast<GLint>(ctx()->batch.single_program)});
}

// The six vertices of the plain quad, as the batch has always written them.
std::vector<ryx_vertex_t> plain_quad(float left, float top, float w, float h, float z)
{
    const float r = left + w, b = top + h;
    return {{left, top, z, 0, 0, 0}, {r, b, z, 1, 1, 0},    {r, top, z, 1, 0, 0},
            {left, top, z, 0, 0, 0}, {left, b, z, 0, 1, 0}, {r, b, z, 1, 1, 0}};
}

void expect_vertices(const ryx_vertex_t* got, const std::vector<ryx_vertex_t>& want)
{
    for (size_t i = 0; i < want.size(); i++) {
        // Bit for bit: -0 against 0 or a last-place difference would fail here.
        EXPECT_EQ(std::memcmp(&got[i], &want[i], offsetof(ryx_vertex_t, tex)), 0)
            << "vertex " << i << ": " << got[i].x << "," << got[i].y << " uv " << got[i].u << ","
            << got[i].v;
        EXPECT_EQ(got[i].tex, want[i].tex) << "vertex " << i;
    }
}

TEST_F(Sprites, DefaultPropertiesGiveThePlainQuadBitForBit)
{
    ryx_image_t* plain = ryx_new_image(ryx, 3, 2);
    ryx_image_t* used = ryx_new_image(ryx, 3, 2);
    ASSERT_EQ(ryx_image_to_window(ryx, plain, 5, -3), 0);
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(ryx_image_to_window(ryx, used, 5, -3), i);
    // Instance 0 uses everything; 1 had everything set back to its default; 2 was never set.
    const props everything =
        props().region(1, 0, 2, 2).scale(2, 3).mirror(true, true).turn(33, 1, 1);
    apply(used, 0, everything);
    apply(used, 1, everything);
    apply(used, 1, props().turn(-720, 1.5f, 1)); // a whole number of turns is none
    for (ryx_instance_t* instance :
         {&plain->instances[0], &used->instances[1], &used->instances[2]})
        instance->z = 7;

    const struct {
        const char* name;
        ryx_image_t* image;
        int32_t index;
    } cases[] = {
        {"image without sprite properties", plain, 0},
        {"every property set back to its default", used, 1},
        {"beside an instance that uses them", used, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ryx_flush_batch(ctx());
        ryx_draw_instance(ctx(), c.image, &c.image->instances[c.index]);
        ASSERT_EQ(ctx()->batch.vertex_count, 6);
        expect_vertices(ctx()->batch.vertices, plain_quad(5, -3, 3, 2, 7));
    }
    ryx_flush_batch(ctx());
}

TEST_F(Sprites, PropertiesFollowTheirInstanceAsTheImageGetsMore)
{
    ryx_image_t* img = ryx_new_image(ryx, 2, 2);
    ASSERT_EQ(ryx_image_to_window(ryx, img, 0, 0), 0);
    ASSERT_TRUE(ryx_set_instance_scale(img, 0, 2, 2));
    for (int i = 1; i <= 20; i++) // the instance array moves several times
        ASSERT_EQ(ryx_image_to_window(ryx, img, 0, 0), i);
    ASSERT_TRUE(ryx_set_instance_mirror(img, 20, true, false)); // beyond the first table

    const auto draw = [&](int32_t index) {
        ryx_flush_batch(ctx());
        img->instances[index].z = 0;
        ryx_draw_instance(ctx(), img, &img->instances[index]);
        return std::vector<ryx_vertex_t>(ctx()->batch.vertices, ctx()->batch.vertices + 6);
    };
    std::vector<ryx_vertex_t> v = draw(0);
    expect_vertices(v.data(), plain_quad(0, 0, 4, 4, 0));
    v = draw(10);
    expect_vertices(v.data(), plain_quad(0, 0, 2, 2, 0));
    v = draw(20);
    EXPECT_EQ(v[0].u, 1.0f) << "the top-left corner shows the right edge";
    EXPECT_EQ(v[2].u, 0.0f);
    EXPECT_EQ(v[0].x, 0.0f);
    ryx_flush_batch(ctx());
}

TEST_F(Sprites, RefusedCallsSetTheirErrorAndChangeNothing)
{
    ryx_image_t* img = ryx_new_image(ryx, 4, 4);
    ASSERT_EQ(ryx_image_to_window(ryx, img, 0, 0), 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const uint32_t big = UINT32_MAX;
    const struct {
        const char* name;
        std::function<bool()> call;
        ryx_errno_t err;
    } refused[] = {
        {"source, index -1", [&] { return ryx_set_instance_source(img, -1, 0, 0, 1, 1); },
         RYX_EIMAGE},
        {"source, index = count", [&] { return ryx_set_instance_source(img, 1, 0, 0, 1, 1); },
         RYX_EIMAGE},
        {"source, width 0", [&] { return ryx_set_instance_source(img, 0, 0, 0, 0, 1); }, RYX_EDIM},
        {"source, height 0", [&] { return ryx_set_instance_source(img, 0, 0, 0, 1, 0); }, RYX_EDIM},
        {"source, wider than the image",
         [&] { return ryx_set_instance_source(img, 0, 0, 0, 5, 1); }, RYX_EDIM},
        {"source, taller than the image",
         [&] { return ryx_set_instance_source(img, 0, 0, 0, 1, 5); }, RYX_EDIM},
        {"source, width UINT32_MAX", [&] { return ryx_set_instance_source(img, 0, 1, 0, big, 1); },
         RYX_EDIM},
        {"source, starts at the right edge",
         [&] { return ryx_set_instance_source(img, 0, 4, 0, 1, 1); }, RYX_EPOS},
        {"source, runs past the right edge",
         [&] { return ryx_set_instance_source(img, 0, 3, 0, 2, 1); }, RYX_EPOS},
        {"source, runs past the bottom edge",
         [&] { return ryx_set_instance_source(img, 0, 0, 3, 1, 2); }, RYX_EPOS},
        {"source, x near UINT32_MAX", [&] { return ryx_set_instance_source(img, 0, big, 0, 1, 1); },
         RYX_EPOS},
        {"scale, index -1", [&] { return ryx_set_instance_scale(img, -1, 2, 2); }, RYX_EIMAGE},
        {"scale 0", [&] { return ryx_set_instance_scale(img, 0, 0, 1); }, RYX_EDIM},
        {"scale -0", [&] { return ryx_set_instance_scale(img, 0, 1, -0.0f); }, RYX_EDIM},
        {"scale -1", [&] { return ryx_set_instance_scale(img, 0, -1, 1); }, RYX_EDIM},
        {"scale NaN", [&] { return ryx_set_instance_scale(img, 0, 1, nan); }, RYX_EDIM},
        {"scale infinite", [&] { return ryx_set_instance_scale(img, 0, inf, 1); }, RYX_EDIM},
        {"mirror, index = count", [&] { return ryx_set_instance_mirror(img, 1, true, true); },
         RYX_EIMAGE},
        {"rotation, index -1", [&] { return ryx_set_instance_rotation(img, -1, 90, 0, 0); },
         RYX_EIMAGE},
        {"rotation NaN", [&] { return ryx_set_instance_rotation(img, 0, nan, 0, 0); }, RYX_EPOS},
        {"rotation infinite", [&] { return ryx_set_instance_rotation(img, 0, -inf, 0, 0); },
         RYX_EPOS},
        {"pivot x NaN", [&] { return ryx_set_instance_rotation(img, 0, 90, nan, 0); }, RYX_EPOS},
        {"pivot y infinite", [&] { return ryx_set_instance_rotation(img, 0, 90, 0, inf); },
         RYX_EPOS},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        ryx_errno = RYX_OK;
        EXPECT_FALSE(c.call());
        EXPECT_EQ(ryx_errno, c.err);
    }
    // Refused before anything was made: the image still has no property table at all.
    EXPECT_EQ(ryx_img_ctx(img)->sprites, nullptr);

    const struct {
        const char* name;
        std::function<bool()> call;
    } accepted[] = {
        {"source, the last pixel", [&] { return ryx_set_instance_source(img, 0, 3, 3, 1, 1); }},
        {"source, the whole image", [&] { return ryx_set_instance_source(img, 0, 0, 0, 4, 4); }},
        {"scale, tiny", [&] { return ryx_set_instance_scale(img, 0, 1e-3f, 1e-3f); }},
        {"rotation, huge", [&] { return ryx_set_instance_rotation(img, 0, 1e30f, -5, 1e6f); }},
        {"mirror", [&] { return ryx_set_instance_mirror(img, 0, true, true); }},
    };
    ryx_errno = RYX_OK;
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.call());
    }
    EXPECT_EQ(ryx_errno, RYX_OK);

    // A refused call leaves what was set before.
    ASSERT_TRUE(ryx_set_instance_scale(img, 0, 2, 2));
    ASSERT_TRUE(ryx_set_instance_mirror(img, 0, false, false));
    ASSERT_TRUE(ryx_set_instance_rotation(img, 0, 0, 0, 0));
    EXPECT_FALSE(ryx_set_instance_scale(img, 0, 0, 0));
    EXPECT_FALSE(ryx_set_instance_source(img, 0, 0, 0, 9, 9));
    ryx_flush_batch(ctx());
    img->instances[0].z = 0;
    ryx_draw_instance(ctx(), img, &img->instances[0]);
    expect_vertices(ctx()->batch.vertices, plain_quad(0, 0, 8, 8, 0));
    ryx_flush_batch(ctx());
}

} // namespace
