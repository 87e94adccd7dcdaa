// ryx_capture.cpp - frames saved while the loop runs, to a PNG file each or one animated GIF.
// A frame is taken as ryx_screenshot takes it, so logical sizes and bars behave the same.
//
// Encoding runs on the loop's thread, inside the frame: a second thread would need a copy of
// every frame in flight and threads in a page, where Emscripten builds have none by default, and
// a capture is for runs that are compared, not watched. The frame rate it costs is in
// bench/README.md.
#include "RYXQ7/RYXQ7.h"
#include "platform/ryx_platform.h"
#include "runs/ryx_runs.h"
#include "ryx_internal.h"
#include "sound/ryx_sound.h"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

struct ryx_capture {
    char* path;
    bool gif;
    // A PNG pattern: the text before its conversion, the conversion's width and zero flag, and
    // where the text after it starts.
    size_t prefix_len;
    int number_width;
    bool zero_pad;
    size_t suffix_at;
    uint64_t first;
    uint64_t count; // 0: no end
    uint64_t every;
    uint64_t taken;
    // The GIF: its file, its screen (the first frame's size), the delays' running total in
    // seconds and the hundredths written so far, so each delay carries the last one's rounding.
    // The encoder's bytes wait in `pending` until the frame is whole; `whole` is how much of the
    // file holds whole frames, where a failed frame is cut off and the trailer put.
    FILE* stream;
    GifFileType* file;
    uint8_t* pending;
    size_t pending_len;
    size_t pending_cap;
    uint64_t whole;
    bool failed;
    int32_t width;
    int32_t height;
    double seconds;
    int64_t hundredths;
    double last_time;
    // One screen's worth: colour indices, the three planes the quantizer reads, the changed
    // rectangle's pixels, and the last frame taken (valid once `shown`), which the next one is
    // compared with.
    uint8_t* indices;
    uint8_t* planes;
    uint8_t* changed;
    uint8_t* shown_pixels;
    bool shown;
    // The mix of the frames it covers, as a WAV file beside the pictures (opened at the first).
    char* wav_path;
    ryx_wav_writer_t wav;
};

// --- Paths ---

// Accepts a path with exactly one %d conversion, optionally %0Nd or %Nd (N below 20); %% stands
// for a percent sign. Anything else a printf would read is refused rather than passed on.
static bool ryx_parse_pattern(const char* path, ryx_capture_t* capture)
{
    bool found = false;
    for (size_t i = 0; path[i]; i++) {
        if (path[i] != '%')
            continue;
        if (path[i + 1] == '%') {
            i++;
            continue;
        }
        if (found)
            return false;
        size_t j = i + 1;
        capture->zero_pad = path[j] == '0';
        if (capture->zero_pad)
            j++;
        int width = 0;
        while (path[j] >= '0' && path[j] <= '9' && width < 20)
            width = width * 10 + (path[j++] - '0');
        if (path[j] != 'd' || width >= 20)
            return false;
        found = true;
        capture->prefix_len = i;
        capture->number_width = width;
        capture->suffix_at = j + 1;
        i = j;
    }
    return found;
}

static bool ryx_ends_with_gif(const char* path)
{
    const size_t len = std::strlen(path);
    if (len < 4)
        return false;
    const char* ext = path + len - 4;
    return ext[0] == '.' && (ext[1] | 0x20) == 'g' && (ext[2] | 0x20) == 'i' &&
           (ext[3] | 0x20) == 'f';
}

// Appends text[0, len) to name with %% read as one percent sign.
static void ryx_append_literal(char* name, size_t size, size_t* used, const char* text, size_t len)
{
    for (size_t i = 0; i < len && *used + 1 < size; i++) {
        name[(*used)++] = text[i];
        if (text[i] == '%' && i + 1 < len && text[i + 1] == '%')
            i++;
    }
    name[*used] = '\0';
}

static bool ryx_png_name(const ryx_capture_t* capture, uint64_t frame, char* name, size_t size)
{
    size_t used = 0;
    ryx_append_literal(name, size, &used, capture->path, capture->prefix_len);
    const int n = std::snprintf(name + used, size - used, capture->zero_pad ? "%0*llu" : "%*llu",
                                capture->number_width, static_cast<unsigned long long>(frame));
    if (n < 0 || used + static_cast<size_t>(n) >= size)
        return false;
    used += static_cast<size_t>(n);
    const char* suffix = capture->path + capture->suffix_at;
    ryx_append_literal(name, size, &used, suffix, std::strlen(suffix));
    return used + 1 < size;
}

// --- GIF ---

static int ryx_gif_write(GifFileType* file, const GifByteType* data, int len)
{
    auto* capture = static_cast<ryx_capture_t*>(file->UserData);
    const auto size = static_cast<size_t>(len);
    if (capture->pending_cap - capture->pending_len < size) {
        const size_t cap = std::max(capture->pending_cap * 2, capture->pending_len + size + 4096);
        auto* grown = static_cast<uint8_t*>(std::realloc(capture->pending, cap));
        if (!grown)
            return 0;
        capture->pending = grown;
        capture->pending_cap = cap;
    }
    std::memcpy(capture->pending + capture->pending_len, data, size);
    capture->pending_len += size;
    return len;
}

// Writes what the encoder made since the last whole frame. The stream has no buffer of its own,
// so a failed write leaves nothing waiting that a later close would write after the trailer.
static bool ryx_gif_commit(ryx_capture_t* capture)
{
    const size_t len = capture->pending_len;
    capture->pending_len = 0;
    if (std::fwrite(capture->pending, 1, len, capture->stream) != len)
        return false;
    capture->whole += len;
    return true;
}

// The screen, and the application block that makes viewers loop the animation.
static bool ryx_gif_open(ryx_capture_t* capture, int32_t width, int32_t height)
{
    capture->stream = ryx_fopen_write(capture->path);
    if (!capture->stream || std::setvbuf(capture->stream, nullptr, _IONBF, 0) != 0)
        return false;
    int error = 0;
    capture->file = EGifOpen(capture, ryx_gif_write, &error);
    if (!capture->file)
        return false;
    capture->width = width;
    capture->height = height;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    capture->indices = static_cast<uint8_t*>(std::malloc(pixels));
    capture->planes = static_cast<uint8_t*>(std::malloc(pixels * 3));
    capture->changed = static_cast<uint8_t*>(std::malloc(pixels * 4));
    capture->shown_pixels = static_cast<uint8_t*>(std::malloc(pixels * 4));
    if (!capture->indices || !capture->planes || !capture->changed || !capture->shown_pixels)
        return false;
    EGifSetGifVersion(capture->file, true);
    static const GifByteType loop_name[] = "NETSCAPE2.0";
    static const GifByteType loop_forever[] = {1, 0, 0};
    return EGifPutScreenDesc(capture->file, width, height, 8, 0, nullptr) == GIF_OK &&
           EGifPutExtensionLeader(capture->file, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(capture->file, 11, loop_name) == GIF_OK &&
           EGifPutExtensionBlock(capture->file, 3, loop_forever) == GIF_OK &&
           EGifPutExtensionTrailer(capture->file) == GIF_OK && ryx_gif_commit(capture);
}

// An exact palette when the frame has at most 256 colours, else the quantizer's. Exact: an open
// table of 512 slots keyed by the colour, which at most 256 colours never fill.
static bool ryx_gif_palette(ryx_capture_t* capture, const uint8_t* rgba, int32_t width,
                            int32_t height, GifColorType* colours, int* colour_count)
{
    constexpr uint32_t slots = 512;
    uint32_t keys[slots];
    uint8_t values[slots];
    bool used[slots] = {};
    int count = 0;
    bool exact = true;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < pixels && exact; i++) {
        const uint8_t* p = rgba + i * 4;
        const uint32_t key = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        uint32_t slot = (key * 2654435761u) >> 23;
        while (used[slot] && keys[slot] != key)
            slot = (slot + 1) & (slots - 1);
        if (!used[slot]) {
            if (count == 256) {
                exact = false;
                break;
            }
            used[slot] = true;
            keys[slot] = key;
            values[slot] = static_cast<uint8_t>(count);
            colours[count] = GifColorType{p[0], p[1], p[2]};
            count++;
        }
        capture->indices[i] = values[slot];
    }
    if (exact) {
        *colour_count = count;
        return true;
    }
    uint8_t* red = capture->planes;
    uint8_t* green = red + pixels;
    uint8_t* blue = green + pixels;
    for (size_t i = 0; i < pixels; i++) {
        red[i] = rgba[i * 4];
        green[i] = rgba[i * 4 + 1];
        blue[i] = rgba[i * 4 + 2];
    }
    int size = 256;
    if (GifQuantizeBuffer(static_cast<unsigned>(width), static_cast<unsigned>(height), &size, red,
                          green, blue, capture->indices, colours) != GIF_OK)
        return false;
    *colour_count = size;
    return true;
}

// The frame's delay in hundredths: the running total rounded, less what was written before, so
// that 1/60 s frames get 2, 2, 1, ... and play at 60 a second on average.
static int ryx_gif_delay(ryx_capture_t* capture, double seconds)
{
    capture->seconds += seconds;
    const auto total = static_cast<int64_t>(std::llround(capture->seconds * 100.0));
    const int64_t delay = std::clamp<int64_t>(total - capture->hundredths, 0, 65535);
    capture->hundredths += delay;
    return static_cast<int>(delay);
}

// The smallest rectangle holding every pixel of rgba (screen-sized) that differs from the last
// frame taken; the whole screen for the first frame. A frame with no change still takes
// one pixel: its delay must be written.
static void ryx_gif_changes(const ryx_capture_t* capture, const uint8_t* rgba, int32_t* left,
                            int32_t* top, int32_t* width, int32_t* height)
{
    const int32_t w = capture->width;
    const int32_t h = capture->height;
    *left = 0;
    *top = 0;
    *width = w;
    *height = h;
    if (!capture->shown)
        return;
    int32_t x0 = w;
    int32_t y0 = h;
    int32_t x1 = -1;
    int32_t y1 = -1;
    for (int32_t y = 0; y < h; y++) {
        const uint8_t* now = rgba + static_cast<size_t>(y) * w * 4;
        const uint8_t* was = capture->shown_pixels + static_cast<size_t>(y) * w * 4;
        if (std::memcmp(now, was, static_cast<size_t>(w) * 4) == 0)
            continue;
        int32_t first = 0;
        while (std::memcmp(now + first * 4, was + first * 4, 4) == 0)
            first++;
        int32_t last = w - 1;
        while (std::memcmp(now + last * 4, was + last * 4, 4) == 0)
            last--;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, y);
        y1 = y;
    }
    if (x1 < 0) {
        *width = 1;
        *height = 1;
        return;
    }
    *left = x0;
    *top = y0;
    *width = x1 - x0 + 1;
    *height = y1 - y0 + 1;
}

static bool ryx_gif_frame(ryx_capture_t* capture, const ryx_texture_t* shot, double seconds)
{
    if (!capture->file && !ryx_gif_open(capture, static_cast<int32_t>(shot->width),
                                        static_cast<int32_t>(shot->height)))
        return false;
    // The screen keeps the first frame's size. A frame of another size is cut to it, and what it
    // does not cover is the clear colour: pad it to the screen first.
    const int32_t screen_w = capture->width;
    const int32_t screen_h = capture->height;
    const uint8_t* rgba = shot->pixels;
    ryx_owned_t<uint8_t> fitted;
    if (static_cast<int32_t>(shot->width) != screen_w ||
        static_cast<int32_t>(shot->height) != screen_h) {
        const size_t bytes = static_cast<size_t>(screen_w) * screen_h * 4;
        fitted.reset(static_cast<uint8_t*>(std::malloc(bytes)));
        if (!fitted)
            return false;
        for (size_t i = 0; i < bytes; i += 4) {
            const uint8_t clear[4] = {51, 51, 51, 255}; // the frame loop's clear colour
            std::memcpy(fitted.get() + i, clear, 4);
        }
        const int32_t w = std::min(screen_w, static_cast<int32_t>(shot->width));
        const int32_t h = std::min(screen_h, static_cast<int32_t>(shot->height));
        for (int32_t row = 0; row < h; row++)
            std::memcpy(fitted.get() + static_cast<size_t>(row) * screen_w * 4,
                        shot->pixels + static_cast<size_t>(row) * shot->width * 4,
                        static_cast<size_t>(w) * 4);
        rgba = fitted.get();
    }
    // Only the rectangle that changed is written, over the picture left in place (disposal "do
    // not dispose"): a game whose screen is mostly still makes a small file.
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    ryx_gif_changes(capture, rgba, &left, &top, &width, &height);
    for (int32_t row = 0; row < height; row++)
        std::memcpy(capture->changed + static_cast<size_t>(row) * width * 4,
                    rgba + (static_cast<size_t>(top + row) * screen_w + left) * 4,
                    static_cast<size_t>(width) * 4);
    GifColorType colours[256] = {};
    int colour_count = 0;
    if (!ryx_gif_palette(capture, capture->changed, width, height, colours, &colour_count))
        return false;
    // GIF colour tables come in powers of two; the unused entries stay black.
    ColorMapObject* map = GifMakeMapObject(256, colours);
    if (!map)
        return false;
    GraphicsControlBlock control = {};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = ryx_gif_delay(capture, seconds);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    bool ok = EGifPutExtension(capture->file, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
              EGifPutImageDesc(capture->file, left, top, width, height, false, map) == GIF_OK;
    for (int32_t row = 0; ok && row < height; row++)
        ok = EGifPutLine(capture->file, capture->indices + static_cast<size_t>(row) * width,
                         width) == GIF_OK;
    GifFreeMapObject(map);
    // The frame as taken, not as quantized: a pixel that stays the same keeps the colour it was
    // given, rather than being written again and again in search of a better one.
    std::memcpy(capture->shown_pixels, rgba, static_cast<size_t>(screen_w) * screen_h * 4);
    capture->shown = true;
    return ok && ryx_gif_commit(capture);
}

// Writes the trailer and closes the file; false when any of it failed. After a failure (a full
// disk, a frame that could not be made) the file is cut back to its last whole frame and the
// trailer put there, so that it still plays every frame taken before.
static bool ryx_gif_close(ryx_capture_t* capture)
{
    bool ok = !capture->failed;
    if (capture->file) {
        int error = 0;
        ok = EGifCloseFile(capture->file, &error) == GIF_OK && ok;
        capture->file = nullptr;
    }
    if (!capture->stream)
        return ok;
    ok = ok && ryx_gif_commit(capture);
    if (!ok && capture->whole > 0) {
        static const uint8_t trailer = ';';
        std::clearerr(capture->stream);
        if (ryx_truncate_file(capture->stream, capture->whole))
            std::fwrite(&trailer, 1, 1, capture->stream);
    }
    ok = std::fclose(capture->stream) == 0 && ok;
    capture->stream = nullptr;
    return ok;
}

// --- The sound ---

// The WAV file's name: the capture's path without its %d conversion, its extension (if any)
// replaced by ".wav": run.gif gives run.wav, shots/f%04d.png gives shots/f.wav. NULL without
// memory.
static char* ryx_wav_name(const ryx_capture_t* capture)
{
    const char* path = capture->path;
    const size_t len = std::strlen(path);
    auto* name = static_cast<char*>(std::malloc(len + 5));
    if (!name)
        return nullptr;
    size_t used = 0;
    if (capture->gif) {
        std::memcpy(name, path, len + 1);
        used = len;
    } else {
        ryx_append_literal(name, len + 1, &used, path, capture->prefix_len);
        const char* suffix = path + capture->suffix_at;
        ryx_append_literal(name, len + 1, &used, suffix, std::strlen(suffix));
    }
    char* dot = std::strrchr(name, '.');
    const char* slash = std::strrchr(name, '/');
    const char* backslash = std::strrchr(name, '\\');
    if (dot && (!slash || dot > slash) && (!backslash || dot > backslash))
        used = static_cast<size_t>(dot - name);
    std::memcpy(name + used, ".wav", 5);
    return name;
}

void ryx_capture_sound(ryx_t* ryx, const int16_t* samples, uint32_t frames)
{
    ryx_run_t* run = ryx_ctx(ryx)->run;
    ryx_capture_t* capture = run->capture;
    const uint64_t frame = ryx_ctx(ryx)->loop.frame;
    if (frame < capture->first)
        return;
    if (!capture->wav.file && !ryx_wav_open(&capture->wav, capture->wav_path)) {
        ryx_wav_close(&capture->wav);
        ryx_run_fail(ryx, "%s: could not be created; capture stopped", capture->wav_path);
    } else if (ryx_wav_write(&capture->wav, samples, frames)) {
        return;
    } else {
        ryx_run_fail(ryx, "%s: could not be written; capture stopped", capture->wav_path);
    }
    ryx_capture_free(capture);
    run->capture = nullptr;
    ryx_error(RYX_EOPEN);
}

// --- The capture ---

void ryx_capture_free(ryx_capture_t* capture)
{
    if (!capture)
        return;
    ryx_gif_close(capture);
    ryx_wav_close(&capture->wav);
    ryx_freen(8, capture->indices, capture->planes, capture->changed, capture->shown_pixels,
              capture->pending, capture->path, capture->wav_path, capture);
}

// Ends the capture, the GIF's trailer written; with an error when that failed.
static void ryx_capture_end(ryx_t* ryx)
{
    ryx_run_t* run = ryx_ctx(ryx)->run;
    ryx_capture_t* capture = run->capture;
    run->capture = nullptr;
    if (capture->gif && !ryx_gif_close(capture)) {
        ryx_run_fail(ryx, "%s: the GIF could not be finished", capture->path);
        ryx_error(RYX_EOPEN);
    }
    if (!ryx_wav_close(&capture->wav)) {
        ryx_run_fail(ryx, "%s: could not be finished", capture->wav_path);
        ryx_error(RYX_EOPEN);
    }
    ryx_capture_free(capture);
}

bool ryx_capture(ryx_t* ryx, const char* path, uint32_t first, uint32_t count, uint32_t every)
{
    ryx_run_t* run = ryx_ctx(ryx)->run;
    if (!path) {
        if (run && run->capture)
            ryx_capture_end(ryx);
        return true;
    }
    if (every == 0)
        return ryx_error(RYX_ERANGE);
    ryx_owned_t<ryx_capture_t> capture(ryx_calloc<ryx_capture_t>(1));
    if (!capture)
        return ryx_error(RYX_ENOMEM);
    capture->gif = !ryx_parse_pattern(path, capture.get());
    if (capture->gif && (std::strchr(path, '%') || !ryx_ends_with_gif(path)))
        return ryx_error(RYX_EBADEXT);
    capture->path = static_cast<char*>(std::malloc(std::strlen(path) + 1));
    run = ryx_run_of(ryx);
    if (!capture->path || !run) {
        std::free(capture->path);
        return ryx_error(RYX_ENOMEM);
    }
    std::memcpy(capture->path, path, std::strlen(path) + 1);
    capture->wav_path = ryx_wav_name(capture.get());
    if (!capture->wav_path || !ryx_mixer_of(ryx)) {
        ryx_freen(2, capture->path, capture->wav_path);
        return ryx_error(RYX_ENOMEM);
    }
    capture->first = first;
    capture->count = count;
    capture->every = every;
    if (run->capture)
        ryx_capture_end(ryx);
    run->capture = capture.release();
    return true;
}

void ryx_capture_frame(ryx_t* ryx)
{
    ryx_run_t* run = ryx_ctx(ryx)->run;
    ryx_capture_t* capture = run->capture;
    const uint64_t frame = ryx_ctx(ryx)->loop.frame;
    if (frame < capture->first || (frame - capture->first) % capture->every != 0)
        return;
    // The program's ryx_errno is its own: a frame that cannot be taken (a minimised window) is
    // skipped without a trace, and only a failed write reports.
    const ryx_errno_t kept = ryx_errno;
    ryx_texture_t* shot = ryx_screenshot(ryx);
    ryx_errno = kept;
    if (!shot)
        return;
    bool ok = true;
    if (capture->gif) {
        // The fixed step, else the time since the last frame taken (the frame's own for the
        // first): what the frame was on screen for.
        const double now = ryx_get_time();
        double seconds = ryx->delta_time * static_cast<double>(capture->every);
        if (ryx_clock.step > 0)
            seconds = ryx_clock.step * static_cast<double>(capture->every);
        else if (capture->taken > 0)
            seconds = now - capture->last_time;
        capture->last_time = now;
        ok = ryx_gif_frame(capture, shot, seconds);
        // Written to a file no one can reach any more: its folder was removed under it.
        if (ok && ryx_file_removed(capture->stream)) {
            ryx_delete_texture(shot);
            ryx_run_fail(ryx, "%s: the file was removed; capture stopped", capture->path);
            ryx_capture_free(capture);
            run->capture = nullptr;
            ryx_error(RYX_EOPEN);
            return;
        }
        capture->failed = !ok;
    } else {
        char name[4096];
        ok = ryx_png_name(capture, frame, name, sizeof(name)) && ryx_save_png(shot, name);
        if (!ok) {
            ryx_run_fail(ryx, "%s: frame %llu could not be written; capture stopped", capture->path,
                         static_cast<unsigned long long>(frame));
            ryx_delete_texture(shot);
            ryx_capture_free(capture);
            run->capture = nullptr;
            ryx_error(RYX_EOPEN);
            return;
        }
    }
    ryx_delete_texture(shot);
    if (!ok) {
        ryx_run_fail(ryx, "%s: could not be written; capture stopped", capture->path);
        ryx_capture_free(capture);
        run->capture = nullptr;
        ryx_error(RYX_EOPEN);
        return;
    }
    capture->taken++;
    if (capture->count && capture->taken == capture->count)
        ryx_capture_end(ryx);
}
