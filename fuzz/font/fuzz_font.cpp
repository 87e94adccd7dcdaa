// Fuzz target: any bytes as a font file. A load either fails with its error number or gives a
// font whose metrics are sane and that draws and measures text of every kind (ASCII, accents,
// CJK, a missing glyph, invalid UTF-8, lines) into a small image without a fault.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

#include "../ryx_fuzz_file.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = ryx_fuzz_file(data, size, ".font");
    if (!path)
        return 0;
    // The size and mode follow from the input, so a found fault replays the same way.
    const uint32_t pixels = 6 + static_cast<uint32_t>(size % 43);
    const ryx_font_mode_t mode = size % 2 ? RYX_FONT_CRISP : RYX_FONT_SMOOTH;
    ryx_errno = RYX_OK;
    ryx_font_t* font = ryx_load_font(path, pixels, mode);
    if (!font) {
        if (ryx_errno != RYX_EBADFONT && ryx_errno != RYX_ENOMEM && ryx_errno != RYX_ERANGE)
            std::abort();
        return 0;
    }
    ryx_font_metrics_t m;
    ryx_get_font_metrics(font, &m);
    if (ryx_errno != RYX_OK || m.ascent < 0 || m.descent < 0 || m.line_height < 1)
        std::abort();
    std::vector<uint8_t> buffer(64 * 32 * 4, 0x40);
    ryx_image_t image = {64, 32, buffer.data(), nullptr, 0, true, nullptr};
    const char* text = "Ag!0 \xC3\xA9\xC3\x9F\xE6\x97\xA5\xF0\x9F\x98\x80\n\xC0\xE2\x82|fi~";
    const int32_t x = size >= 1 ? static_cast<int32_t>(data[0] % 80) - 20 : 0;
    ryx_draw_text(&image, font, x, -4, text, 0xFFEEDDC0);
    ryx_draw_text(&image, font, x, -4, text, 0x102030FF); // from the cache
    ryx_fuzz_touch(buffer.data(), buffer.size());
    int32_t width = -1, height = -1;
    ryx_measure_text(font, text, &width, &height);
    if (width < 0 || height != 2 * m.line_height)
        std::abort();
    ryx_delete_font(font);
    return 0;
}
