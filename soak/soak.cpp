// A long run with steady churn, to show that memory and descriptors stay flat: every frame a
// text image is replaced, an image is created (with instances, some disabled, some mirrored) or
// deleted, an image is resized and its instance shown a new rectangle of it, and a PNG and an
// XPMQ7 file are loaded and freed; and a pool of small images churns through the atlas pages,
// four deletions with creations or resizes a frame, some across the size limit of a page
// rectangle.
// No call removes an instance: deleting its image is what frees it.
//
//   soak [frames]     (default 100000)
//
// Every 10 000 frames it prints resident memory and open descriptors. The first 10 000 frames
// are the warm-up (the driver's caches, the allocator's pools); after them resident memory may
// grow by at most 1 MB, the descriptors not at all, and the pages stay within what the pool can
// fill, else the exit status is 1.
#include "RYXQ7/RYXQ7.h"
#include "render/ryx_render.h"
#include "ryx_internal.h"
#include "ryx_test_fds.h"
#include "ryx_test_memory.h"

#include <lodepng.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace
{

constexpr long ryx_soak_report_every = 10000;
constexpr long ryx_soak_rss_growth = 1024 * 1024;
constexpr size_t ryx_soak_live_images = 16;
// The churn pool: 32 images of at most 64 x 64 (with borders under 4 500 texels each, 140 000 in
// all): one page of 512 x 512 holds them, and never more than two pages of the largest size.
constexpr size_t ryx_soak_churn_images = 32;
constexpr int ryx_soak_churn_ops = 4;
constexpr uint32_t ryx_soak_most_pages = 2;
constexpr uint64_t ryx_soak_most_texels = uint64_t{2} * RYX_ATLAS_PAGE * RYX_ATLAS_PAGE;

struct ryx_soak_t {
    ryx_t* ryx = nullptr;
    long frames = 0;
    long frame = 0;
    std::string png_path;
    std::string xpm_path;
    ryx_image_t* text = nullptr;
    ryx_image_t* resized = nullptr;
    std::deque<ryx_image_t*> images;
    std::vector<ryx_image_t*> churn;
    uint32_t seed = 7;
    uint32_t most_pages = 0;
    uint64_t most_texels = 0;
    long base_rss = 0;
    long max_rss = 0;
    int base_fds = 0;
    bool fds_grew = false;
    bool failed = false;
};

void ryx_soak_fail(ryx_soak_t* soak, const char* what)
{
    std::fprintf(stderr, "soak: frame %ld: %s failed: %s\n", soak->frame, what,
                 ryx_strerror(ryx_errno));
    soak->failed = true;
    ryx_close_window(soak->ryx);
}

uint32_t ryx_soak_next(ryx_soak_t* soak, uint32_t n)
{
    soak->seed = soak->seed * 1664525u + 1013904223u;
    return (soak->seed >> 8) % n;
}

// A few creations, deletions and resizes in the pool, each image shown once so that it is sent
// to its page every frame; then the pages' count and area, which must follow what lives. The
// pool stays full (a deletion is followed by a creation) and its images small, so that what it
// holds does not move resident memory: only a leak would.
ryx_image_t* ryx_soak_churn_image(ryx_soak_t* soak)
{
    ryx_image_t* image =
        ryx_new_image(soak->ryx, 1 + ryx_soak_next(soak, 64), 1 + ryx_soak_next(soak, 64));
    if (!image)
        return nullptr;
    ryx_put_pixel(image, 0, 0, 0x00FF00FFu);
    if (ryx_image_to_window(soak->ryx, image, static_cast<int32_t>(ryx_soak_next(soak, 128)),
                            static_cast<int32_t>(ryx_soak_next(soak, 96))) < 0)
        return nullptr;
    return image;
}

bool ryx_soak_churn(ryx_soak_t* soak)
{
    while (soak->churn.size() < ryx_soak_churn_images) {
        soak->churn.push_back(ryx_soak_churn_image(soak));
        if (!soak->churn.back())
            return false;
    }
    for (int op = 0; op < ryx_soak_churn_ops; op++) {
        ryx_image_t*& image =
            soak->churn[ryx_soak_next(soak, static_cast<uint32_t>(soak->churn.size()))];
        if (ryx_soak_next(soak, 2) == 0) {
            ryx_delete_image(soak->ryx, image);
            image = ryx_soak_churn_image(soak);
            if (!image)
                return false;
        } else {
            // One resize in sixteen goes over the limit of a page rectangle: the image leaves
            // its page, and comes back at a later resize.
            const uint32_t width = ryx_soak_next(soak, 16) == 0 ? 300 : 1 + ryx_soak_next(soak, 64);
            if (!ryx_resize_image(image, width, 1 + ryx_soak_next(soak, 64)))
                return false;
        }
    }
    uint64_t texels = 0;
    soak->most_pages = std::max(soak->most_pages, ryx_atlas_pages(ryx_ctx(soak->ryx), &texels));
    soak->most_texels = std::max(soak->most_texels, texels);
    return true;
}

void ryx_soak_frame(void* param)
{
    auto* soak = static_cast<ryx_soak_t*>(param);
    ryx_t* ryx = soak->ryx;
    const long frame = soak->frame;

    // The text, replaced.
    char line[32];
    std::snprintf(line, sizeof(line), "frame %ld", frame);
    if (soak->text)
        ryx_delete_image(ryx, soak->text);
    soak->text = ryx_put_string(ryx, line, 2, 2);
    if (!soak->text)
        return ryx_soak_fail(soak, "ryx_put_string");

    // Both loaders, every frame; the PNG's pixels go into a new image on even frames.
    ryx_texture_t* png = ryx_load_png(soak->png_path.c_str());
    if (!png)
        return ryx_soak_fail(soak, "ryx_load_png");
    ryx_xpm_t* xpm = ryx_load_xpmq7(soak->xpm_path.c_str());
    if (!xpm) {
        ryx_delete_texture(png);
        return ryx_soak_fail(soak, "ryx_load_xpmq7");
    }

    // An image created or deleted: the pool grows to its size, then each frame either adds one
    // (one to three instances, every third disabled) or deletes the oldest with its instances.
    const bool create = soak->images.size() < ryx_soak_live_images / 2 ||
                        (frame % 2 == 0 && soak->images.size() < ryx_soak_live_images);
    if (create) {
        ryx_image_t* image = frame % 4 == 0 ? ryx_texture_to_image(ryx, png)
                                            : ryx_texture_to_image(ryx, &xpm->texture);
        if (!image) {
            ryx_delete_texture(png);
            ryx_delete_xpmq7(xpm);
            return ryx_soak_fail(soak, "ryx_texture_to_image");
        }
        for (long i = 0; i <= frame % 3; i++) {
            const int32_t at = ryx_image_to_window(ryx, image, static_cast<int32_t>(frame % 50),
                                                   static_cast<int32_t>(i * 10));
            if (at < 0) {
                ryx_delete_texture(png);
                ryx_delete_xpmq7(xpm);
                return ryx_soak_fail(soak, "ryx_image_to_window");
            }
            image->instances[at].enabled = (frame + i) % 3 != 0;
            // About half the images get a property table, made by the call and freed with them.
            if ((frame + i) % 2 == 0 && !ryx_set_instance_mirror(image, at, true, i == 1)) {
                ryx_delete_texture(png);
                ryx_delete_xpmq7(xpm);
                return ryx_soak_fail(soak, "ryx_set_instance_mirror");
            }
        }
        soak->images.push_back(image);
    } else {
        ryx_delete_image(ryx, soak->images.front());
        soak->images.pop_front();
    }
    ryx_delete_texture(png);
    ryx_delete_xpmq7(xpm);

    // One image resized, its size walking through 1 to 48 on each side.
    if (!ryx_resize_image(soak->resized, 1 + static_cast<uint32_t>(frame % 48),
                          1 + static_cast<uint32_t>((frame / 3) % 48)))
        return ryx_soak_fail(soak, "ryx_resize_image");
    ryx_put_pixel(soak->resized, 0, 0, 0xFF00FFFF);
    // Its instance shows the bottom-right quarter, rounded up, of whatever size it has now.
    const uint32_t w = soak->resized->width, h = soak->resized->height;
    if (!ryx_set_instance_source(soak->resized, 0, w / 2, h / 2, w - w / 2, h - h / 2))
        return ryx_soak_fail(soak, "ryx_set_instance_source");

    if (!ryx_soak_churn(soak))
        return ryx_soak_fail(soak, "churn");

    soak->frame++;
    if (soak->frame % ryx_soak_report_every == 0) {
        const long rss = ryx_test_resident();
        const int fds = ryx_test_open_fds();
        uint64_t texels = 0;
        const uint32_t pages = ryx_atlas_pages(ryx_ctx(ryx), &texels);
        std::printf("soak: frame %7ld  rss %7ld KiB  fds %d  images %zu  pages %u (%llu texels)\n",
                    soak->frame, rss / 1024, fds, soak->images.size() + soak->churn.size(), pages,
                    static_cast<unsigned long long>(texels));
        std::fflush(stdout);
        if (soak->frame == ryx_soak_report_every) {
            soak->base_rss = soak->max_rss = rss;
            soak->base_fds = fds;
        } else if (soak->frame > ryx_soak_report_every) {
            if (rss > soak->max_rss)
                soak->max_rss = rss;
            if (fds != soak->base_fds)
                soak->fds_grew = true;
        }
    }
    if (soak->frame >= soak->frames)
        ryx_close_window(ryx);
}

bool ryx_soak_write(const std::string& path, const void* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    ryx_soak_t soak;
    soak.frames = argc > 1 ? std::atol(argv[1]) : 100000;
    if (soak.frames < 1) {
        std::fprintf(stderr, "usage: %s [frames]\n", argv[0]);
        return 2;
    }

    char dir[] = "/tmp/ryx_soak_XXXXXX";
    if (!mkdtemp(dir)) {
        std::perror("soak: mkdtemp");
        return 2;
    }
    soak.png_path = std::string(dir) + "/tile.png";
    soak.xpm_path = std::string(dir) + "/tile.xpmq7";
    std::vector<uint8_t> rgba(24 * 24 * 4);
    for (size_t i = 0; i < rgba.size(); i++)
        rgba[i] = static_cast<uint8_t>(i * 13);
    const char xpm[] = "!XPMQ7\n8 4 2 1 c\n. #00000000\nX #FF8000FF\n"
                       "X......X\n.X....X.\n..X..X..\n...XX...\n";
    if (lodepng_encode32_file(soak.png_path.c_str(), rgba.data(), 24, 24) != 0 ||
        !ryx_soak_write(soak.xpm_path, xpm, sizeof(xpm) - 1)) {
        std::fprintf(stderr, "soak: cannot write the files in %s\n", dir);
        return 2;
    }

    ryx_set_setting(RYX_HEADLESS, 1);
    soak.ryx = ryx_init(128, 96, "soak", false);
    if (!soak.ryx) {
        std::fprintf(stderr, "soak: ryx_init: %s\n", ryx_strerror(ryx_errno));
        return 2;
    }
    soak.resized = ryx_new_image(soak.ryx, 8, 8);
    if (!soak.resized || ryx_image_to_window(soak.ryx, soak.resized, 100, 60) < 0 ||
        !ryx_loop_hook(soak.ryx, ryx_soak_frame, &soak)) {
        std::fprintf(stderr, "soak: setup: %s\n", ryx_strerror(ryx_errno));
        return 2;
    }
    const double start = ryx_get_time();
    ryx_loop(soak.ryx);
    const double seconds = ryx_get_time() - start;
    ryx_terminate(soak.ryx);
    std::remove(soak.png_path.c_str());
    std::remove(soak.xpm_path.c_str());
    rmdir(dir);

    std::printf(
        "soak: %ld frames in %.0f s; atlas pages at most %u (%llu texels; limits %u, %llu)\n",
        soak.frame, seconds, soak.most_pages, static_cast<unsigned long long>(soak.most_texels),
        ryx_soak_most_pages, static_cast<unsigned long long>(ryx_soak_most_texels));
    if (soak.failed || soak.most_pages > ryx_soak_most_pages ||
        soak.most_texels > ryx_soak_most_texels)
        return 1;
    if (soak.frame > ryx_soak_report_every) {
        const long growth = soak.max_rss - soak.base_rss;
        std::printf("soak: after frame %ld: resident memory grew by %ld KiB at most (limit %ld), "
                    "descriptors %s\n",
                    ryx_soak_report_every, growth / 1024, ryx_soak_rss_growth / 1024,
                    soak.fds_grew ? "CHANGED" : "unchanged");
        if (growth > ryx_soak_rss_growth || soak.fds_grew)
            return 1;
    }
    return 0;
}
