// Textures: PNG loading (files written here with LodePNG's encoder, then damaged on purpose) and
// the three copies of a texture into images.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"
#include "ryx_test_window.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include "ryx_test_posix.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{

// A picture whose every byte differs, so a misplaced row or pixel shows.
std::vector<uint8_t> numbered_pixels(uint32_t width, uint32_t height)
{
    // The bytes run 1, 2, 3 and wrap to 0 after 255, so in larger pictures the pattern repeats
    // every 64 pixels. The size is worked out in size_t, as a 32-bit product could overflow for
    // large sides.
    std::vector<uint8_t> pixels(size_t{width} * height * 4);
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = static_cast<uint8_t>(i + 1);
    return pixels;
}

std::vector<uint8_t> encode_png(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height)
{
    // LodePNG hands over a buffer from malloc, which std::free gives back. If encoding fails, the
    // expectation reports it and the caller gets whatever was produced, normally an empty vector.
    unsigned char* out = nullptr;
    size_t size = 0;
    EXPECT_EQ(lodepng_encode32(&out, &size, pixels.data(), width, height), 0u);
    std::vector<uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

// A picture of pseudo-random bytes in state's formats, encoded with its settings; state is
// cleaned up. Empty if the encoder refused.
std::vector<uint8_t> encode_random(LodePNGState* state, unsigned width, unsigned height,
                                   uint32_t* random)
{
    // The raw size depends on the colour mode, as pixels below 8 bits are packed. random is
    // carried on from call to call, so the pictures differ within a run, while the fixed start
    // values in the tests make runs repeat.
    std::vector<uint8_t> raw(lodepng_get_raw_size(width, height, &state->info_raw));
    for (uint8_t& byte : raw) {
        *random = *random * 1103515245u + 12345u;
        // Bits 16 to 23 are taken because the low bits of such a generator repeat after very few
        // steps.
        byte = static_cast<uint8_t>(*random >> 16);
    }
    unsigned char* out = nullptr;
    size_t size = 0;
    const unsigned code = lodepng_encode(&out, &size, raw.data(), width, height, state);
    // The state is used up here, whatever the encoder returned; a caller must set up a new one for
    // its next picture.
    lodepng_state_cleanup(state);
    std::vector<uint8_t> png;
    if (code == 0)
        png.assign(out, out + size);
    std::free(out);
    return png;
}

class PngFiles : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/ryx_png_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ryx_errno = RYX_OK;
    }
    void TearDown() override
    {
        // rmdir removes just an empty folder, so a test that makes a file other than through
        // write() has to add its path to written itself, as the saving tests do. A path listed
        // twice does no harm: the second unlink finds nothing.
        for (const std::string& path : written)
            unlink(path.c_str());
        rmdir(dir.c_str());
    }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = dir + "/" + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        if (file) {
            // data() of an empty vector may be null. The file is created all the same, with no
            // bytes, which is what the empty case needs.
            if (!bytes.empty())
                std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        written.push_back(path);
        return path;
    }
    std::string dir;
    std::vector<std::string> written;
};

TEST_F(PngFiles, LoadsRgbaRowsTopToBottom)
{
    const std::vector<uint8_t> pixels = numbered_pixels(3, 2);
    ryx_texture_t* texture = ryx_load_png(write("ok.png", encode_png(pixels, 3, 2)).c_str());
    ASSERT_NE(texture, nullptr) << ryx_strerror(ryx_errno);
    EXPECT_EQ(texture->width, 3u);
    EXPECT_EQ(texture->height, 2u);
    EXPECT_EQ(texture->bytes_per_pixel, 4);
    EXPECT_EQ(std::vector<uint8_t>(texture->pixels, texture->pixels + pixels.size()), pixels);
    EXPECT_EQ(ryx_errno, RYX_OK);
    ryx_delete_texture(texture);
}

TEST_F(PngFiles, BadFilesFailWithOneLineOnStandardError)
{
    const std::vector<uint8_t> good = encode_png(numbered_pixels(3, 2), 3, 2);
    std::vector<uint8_t> bad_crc = good;
    // Counted from the end there are 12 bytes of IEND, 4 of IDAT's CRC and then the data, so size
    // - 20 is the fourth byte from the end of the data.
    bad_crc[good.size() - 20] ^= 0x01; // inside the IDAT data; its CRC no longer matches
    // A valid header that claims 8192 x 8192 pixels over a few bytes of data: damaged, not too
    // large. (Sides above the limit are another error: see the allocation tests.)
    std::vector<uint8_t> huge = good;
    const uint8_t side[4] = {0x00, 0x00, 0x20, 0x00};
    // Width and height stand at 16 and 20, after 8 bytes of signature, 4 of length and 4 of type.
    // They are big-endian, so 00 00 20 00 is 8192.
    std::memcpy(&huge[16], side, 4);
    std::memcpy(&huge[20], side, 4);
    // The header chunk starts at 8. With its CRC made right again it passes, so the refusal has to
    // come from there being too little data.
    lodepng_chunk_generate_crc(&huge[8]);

    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing", dir + "/missing.png"},
        {"empty", write("empty.png", {})},
        {"not a png", write("text.png", {'h', 'i', '\n'})},
        {"truncated", write("truncated.png", {good.begin(), good.begin() + good.size() / 2})},
        {"signature only", write("signature.png", {good.begin(), good.begin() + 8})},
        {"bad crc", write("crc.png", bad_crc)},
        {"huge header", write("huge.png", huge)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ryx_errno = RYX_OK;
        testing::internal::CaptureStderr();
        ryx_texture_t* texture = ryx_load_png(c.path.c_str());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(texture, nullptr);
        EXPECT_EQ(ryx_errno, RYX_EBADPNG);
        // rfind from position 0 can match at the start alone, so this tests the prefix. The checks
        // after it ask for some text behind the prefix and for a single line.
        EXPECT_EQ(err.rfind("RYXQ7: LodePNG: ", 0), 0u) << err;
        EXPECT_GT(err.size(), std::strlen("RYXQ7: LodePNG: \n"));
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(err.back(), '\n');
        if (texture)
            ryx_delete_texture(texture);
    }
}

// Only regular files are read; a folder is told from a missing file (see test_file_safety for
// pipes and devices).
TEST_F(PngFiles, FolderIsRefusedAsNotAFile)
{
    // The number here is RYX_EOPEN, whereas a missing file gives RYX_EBADPNG with a LodePNG
    // message.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ryx_load_png(dir.c_str()), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "RYXQ7: PNG: not a regular file\n");
    EXPECT_EQ(ryx_errno, RYX_EOPEN);
}

// The decoder inflates no more than the header's size implies, which the loader works out for
// itself: every colour type, bit depth and interlace method, at sizes where Adam7's passes come
// out empty, load as LodePNG alone reads them.
TEST_F(PngFiles, EveryFormatLoadsAsTheDecoderReadsIt)
{
    const struct {
        LodePNGColorType type;
        std::vector<unsigned> depths;
    } formats[] = {
        {LCT_GREY, {1, 2, 4, 8, 16}}, {LCT_RGB, {8, 16}},  {LCT_PALETTE, {1, 2, 4, 8}},
        {LCT_GREY_ALPHA, {8, 16}},    {LCT_RGBA, {8, 16}},
    };
    // Adam7's second pass starts at column 4, so widths below 5 leave it empty, and 1 x 1 has its
    // pixel in the first pass alone. At 9 wide, a 1-bit row takes 2 bytes, 7 bits of them padding.
    const std::pair<unsigned, unsigned> sizes[] = {{1, 1}, {2, 1}, {1, 5}, {3, 5}, {9, 9}, {17, 2}};
    uint32_t random = 1;
    for (const auto& format : formats)
        for (unsigned depth : format.depths)
            for (unsigned interlace : {0u, 1u})
                for (const auto& [width, height] : sizes) {
                    SCOPED_TRACE(testing::Message()
                                 << "type " << format.type << ", " << depth << " bits, interlace "
                                 << interlace << ", " << width << " x " << height);
                    LodePNGState state;
                    lodepng_state_init(&state);
                    // Otherwise the encoder would pick a colour type of its own, and the format
                    // under test might not reach the file.
                    state.encoder.auto_convert = 0;
                    state.info_png.interlace_method = interlace;
                    for (LodePNGColorMode* mode : {&state.info_raw, &state.info_png.color}) {
                        mode->colortype = format.type;
                        mode->bitdepth = depth;
                        // With 2 to the power of depth entries, any random index is valid.
                        // Products above 255 wrap on the cast. Alpha falls from 255 as the index
                        // rises, so palette transparency is compared as well.
                        if (format.type == LCT_PALETTE)
                            for (unsigned i = 0; i < (1u << depth); i++)
                                lodepng_palette_add(mode, static_cast<unsigned char>(i * 3),
                                                    static_cast<unsigned char>(i * 5), 7,
                                                    static_cast<unsigned char>(255 - i));
                    }
                    const std::vector<uint8_t> png = encode_random(&state, width, height, &random);
                    ASSERT_FALSE(png.empty());
                    unsigned char* want = nullptr;
                    unsigned w = 0, h = 0;
                    // The expected pixels come from LodePNG's own decoding to 8-bit RGBA and not
                    // from the random bytes, which are in the format under test.
                    ASSERT_EQ(lodepng_decode32(&want, &w, &h, png.data(), png.size()), 0u);
                    ryx_texture_t* got = ryx_load_png(write("format.png", png).c_str());
                    ASSERT_NE(got, nullptr) << ryx_strerror(ryx_errno);
                    EXPECT_EQ(std::vector<uint8_t>(got->pixels, got->pixels + width * height * 4),
                              std::vector<uint8_t>(want, want + width * height * 4));
                    ryx_delete_texture(got);
                    std::free(want);
                }
}

// The PNG's chunks, to be changed and written back.
struct png_chunk {
    std::string type;
    std::vector<uint8_t> data;
    // join_png writes a right CRC for the chunk and spoils it afterwards where this is set.
    bool bad_crc = false;
};

std::vector<png_chunk> split_png(const std::vector<uint8_t>& png)
{
    std::vector<png_chunk> chunks;
    // Around its data a chunk has 12 bytes: 4 of length, 4 of type and 4 of CRC. IHDR, with 13
    // bytes of data, goes from 8 to 33. Lengths are taken as they stand, so png must come straight
    // from the encoder.
    for (size_t at = 8; at + 12 <= png.size();) {
        const unsigned length = lodepng_chunk_length(png.data() + at);
        chunks.push_back(
            {std::string(png.begin() + at + 4, png.begin() + at + 8),
             std::vector<uint8_t>(png.begin() + at + 8, png.begin() + at + 8 + length)});
        at += 12 + length;
    }
    return chunks;
}

std::vector<uint8_t> join_png(const std::vector<png_chunk>& chunks)
{
    unsigned char* out = nullptr;
    size_t size = 0;
    for (const png_chunk& c : chunks) {
        EXPECT_EQ(lodepng_chunk_create(&out, &size, static_cast<unsigned>(c.data.size()),
                                       c.type.c_str(), c.data.data()),
                  0u);
        // The chunk's CRC is the last thing appended, so the last byte of out belongs to it.
        if (c.bad_crc)
            out[size - 1] ^= 1;
    }
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    png.insert(png.end(), out, out + size);
    std::free(out);
    return png;
}

// What LodePNG alone makes of png: the same pixels, or a failure (in the words of the decoder or
// of the loader's own checks, which come first for damaged image data).
void expect_loads_as_the_decoder_reads(const std::string& path, const std::vector<uint8_t>& png)
{
    unsigned char* want = nullptr;
    unsigned w = 0, h = 0;
    // LodePNG decides first which of the two outcomes is expected, so callers need not say whether
    // a file is good. Standard error is captured around the loader alone.
    const unsigned code = lodepng_decode32(&want, &w, &h, png.data(), png.size());
    ryx_errno = RYX_OK;
    testing::internal::CaptureStderr();
    ryx_texture_t* got = ryx_load_png(path.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    if (code != 0) {
        EXPECT_EQ(got, nullptr) << "LodePNG fails: " << lodepng_error_text(code);
        EXPECT_EQ(ryx_errno, RYX_EBADPNG);
        EXPECT_EQ(err.rfind("RYXQ7: LodePNG: ", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    } else {
        // ASSERT_NE returns from this helper and not from the test, which goes on with its next
        // file.
        ASSERT_NE(got, nullptr) << err;
        EXPECT_EQ(std::vector<uint8_t>(got->pixels, got->pixels + size_t{w} * h * 4),
                  std::vector<uint8_t>(want, want + size_t{w} * h * 4));
    }
    if (got)
        ryx_delete_texture(got);
    std::free(want);
}

// 8-bit RGB and RGBA, most pictures a game loads: every row filter with and without a row above
// it, image data in one chunk and in several, and the chunks around it, sound or damaged, load
// or fail as LodePNG alone reads them.
TEST_F(PngFiles, CommonFilesLoadAsTheDecoderReadsThemWhateverTheirFiltersAndChunks)
{
    uint32_t random = 7;
    for (LodePNGColorType type : {LCT_RGB, LCT_RGBA})
        for (const auto& [width, height] :
             {std::pair<unsigned, unsigned>{1, 1}, {3, 5}, {17, 6}, {64, 5}})
            for (unsigned first = 0; first < 5; first++) {
                SCOPED_TRACE(testing::Message() << "type " << type << ", " << width << " x "
                                                << height << ", first filter " << first);
                LodePNGState state;
                lodepng_state_init(&state);
                state.encoder.auto_convert = 0;
                state.info_raw.colortype = state.info_png.color.colortype = type;
                std::vector<unsigned char> filters(height);
                // With first 3 and 5 rows the filters are 3, 4, 0, 1, 2. Over the five values of
                // first, each filter comes once in row 0, where there is no row above to predict
                // from.
                for (unsigned y = 0; y < height; y++)
                    filters[y] = static_cast<unsigned char>((first + y) % 5);
                state.encoder.filter_strategy = LFS_PREDEFINED;
                // The state keeps just the pointer, so filters must live until encode_random has
                // run.
                state.encoder.predefined_filters = filters.data();
                const std::vector<uint8_t> png = encode_random(&state, width, height, &random);
                ASSERT_FALSE(png.empty());
                expect_loads_as_the_decoder_reads(write("filters.png", png), png);
            }

    // One RGB picture (a transparent colour is RGB's alone), its chunks changed.
    std::vector<uint8_t> pixels = numbered_pixels(40, 30);
    pixels.resize(40 * 30 * 3);
    LodePNGState state;
    lodepng_state_init(&state);
    state.encoder.auto_convert = 0;
    state.info_raw.colortype = state.info_png.color.colortype = LCT_RGB;
    unsigned char* out = nullptr;
    size_t size = 0;
    ASSERT_EQ(lodepng_encode(&out, &size, pixels.data(), 40, 30, &state), 0u);
    lodepng_state_cleanup(&state);
    const std::vector<png_chunk> plain = split_png(std::vector<uint8_t>(out, out + size));
    std::free(out);
    // These are IHDR, IDAT and IEND. The variants below rely on those places and on the image data
    // being in a single chunk.
    ASSERT_EQ(plain.size(), 3u);
    const std::vector<uint8_t> idat = plain[1].data;
    // Makes a slice of the image data into a chunk of its own; two equal bounds give an empty one.
    const auto part = [&idat](size_t from, size_t to) {
        return png_chunk{"IDAT", std::vector<uint8_t>(idat.begin() + from, idat.begin() + to)};
    };
    const size_t third = idat.size() / 3;
    std::vector<uint8_t> longer = idat;
    longer.insert(longer.end(), {1, 2, 3});
    const png_chunk text{"tEXt", {'a', 0, 'b'}};
    const png_chunk gama{"gAMA", {0, 1, 0x86, 0xa0}};
    // PNG marks a chunk that a reader may skip by a lower-case first letter: ruSt can be ignored,
    // while RUST below is critical and unknown.
    const png_chunk unknown{"ruSt", {9, 9}};
    // Three 16-bit samples, 1, 2 and 3: the colour of the picture's first pixel, so there is
    // something to turn transparent.
    const png_chunk trns{"tRNS", {0, 1, 0, 2, 0, 3}};
    const png_chunk reserved{"RUST", {9}};
    png_chunk bad_text = text;
    bad_text.bad_crc = true;
    png_chunk bad_unknown = unknown;
    bad_unknown.bad_crc = true;
    png_chunk bad_idat = plain[1];
    bad_idat.bad_crc = true;
    const png_chunk short_gama{"gAMA", {0, 1, 0x86}};
    // The same rows with no filter, but for a third row whose filter type does not exist.
    std::vector<uint8_t> rows;
    for (size_t y = 0; y < 30; y++) {
        // Filter types go from 0 to 4, so 7 does not exist. A row is this byte and then 40 * 3 =
        // 120 bytes of pixels.
        rows.push_back(y == 2 ? 7 : 0);
        rows.insert(rows.end(), pixels.begin() + y * 120, pixels.begin() + (y + 1) * 120);
    }
    unsigned char* deflated = nullptr;
    size_t deflated_size = 0;
    // The rows go into a complete zlib stream, so that inflating works and the filter type is left
    // as the one fault.
    ASSERT_EQ(lodepng_zlib_compress(&deflated, &deflated_size, rows.data(), rows.size(),
                                    &lodepng_default_compress_settings),
              0u);
    const png_chunk bad_filter{"IDAT", std::vector<uint8_t>(deflated, deflated + deflated_size)};
    std::free(deflated);
    // No outcome is listed, since the helper asks LodePNG for it. Cutting 9 bytes takes the zlib
    // stream's 4-byte checksum and 5 bytes of compressed data before it.
    const struct {
        const char* name;
        std::vector<png_chunk> chunks;
    } variants[] = {
        {"three IDAT chunks",
         {plain[0], part(0, third), part(third, 2 * third), part(2 * third, idat.size()),
          plain[2]}},
        {"an empty IDAT chunk among them",
         {plain[0], part(0, third), part(third, third), part(third, idat.size()), plain[2]}},
        {"text, gamma and an unknown chunk", {plain[0], text, gama, plain[1], unknown, plain[2]}},
        {"an unknown chunk with a wrong CRC", {plain[0], bad_unknown, plain[1], plain[2]}},
        {"a text chunk with a wrong CRC", {plain[0], bad_text, plain[1], plain[2]}},
        {"image data with a wrong CRC", {plain[0], bad_idat, plain[1], plain[2]}},
        {"gamma of 3 bytes", {plain[0], short_gama, plain[1], plain[2]}},
        {"a transparent colour", {plain[0], trns, plain[1], plain[2]}},
        {"an unknown critical chunk", {plain[0], reserved, plain[1], plain[2]}},
        {"bytes after the zlib stream", {plain[0], png_chunk{"IDAT", longer}, plain[2]}},
        {"image data cut short", {plain[0], part(0, idat.size() - 9), plain[2]}},
        {"a row filter that does not exist", {plain[0], bad_filter, plain[2]}},
        {"no IEND", {plain[0], plain[1]}},
        {"no image data", {plain[0], plain[2]}},
    };
    for (const auto& v : variants) {
        SCOPED_TRACE(v.name);
        const std::vector<uint8_t> png = join_png(v.chunks);
        expect_loads_as_the_decoder_reads(write("chunks.png", png), png);
    }
}

// The largest side an image can have is the largest a PNG may have: such files still load,
// with the same bytes.
TEST_F(PngFiles, SidesAtTheLimitLoad)
{
    // One more, 32768, is a side at which turning a texture into an image fails (see the Textures
    // tests).
    for (const auto& [width, height] : {std::pair<uint32_t, uint32_t>{32767, 1}, {1, 32767}}) {
        SCOPED_TRACE(width);
        const std::vector<uint8_t> pixels = numbered_pixels(width, height);
        ryx_texture_t* texture =
            ryx_load_png(write("edge.png", encode_png(pixels, width, height)).c_str());
        ASSERT_NE(texture, nullptr) << ryx_strerror(ryx_errno);
        EXPECT_EQ(texture->width, width);
        EXPECT_EQ(texture->height, height);
        EXPECT_EQ(std::vector<uint8_t>(texture->pixels, texture->pixels + pixels.size()), pixels);
        ryx_delete_texture(texture);
    }
}

class Textures : public RyxWindow
{
  protected:
    Textures() : RyxWindow(320, 240, "textures") {}
    // Counts the images in the context's list, so a test can tell that a refused call added none.
    int32_t image_count() const { return ryx_lstsize(ryx_ctx(ryx)->scene.image_list); }
    std::vector<uint8_t> bytes_of(const ryx_image_t* image) const
    {
        return {image->pixels, image->pixels + size_t{image->width} * image->height * 4};
    }

    // 3 x 2, every byte numbered.
    std::vector<uint8_t> pixels = numbered_pixels(3, 2);
    // Members are initialised in the order they are declared, so texture must stay below pixels,
    // whose data it points to.
    ryx_texture_t texture = {3, 2, 4, pixels.data()};
};

TEST_F(Textures, TextureToImageCopiesEveryRow)
{
    ryx_image_t* image = ryx_texture_to_image(ryx, &texture);
    ASSERT_NE(image, nullptr) << ryx_strerror(ryx_errno);
    EXPECT_EQ(image->width, 3u);
    EXPECT_EQ(image->height, 2u);
    EXPECT_EQ(bytes_of(image), pixels);
    EXPECT_EQ(image->count, 0); // not placed in the window yet
    EXPECT_EQ(ryx_errno, RYX_OK);
}

TEST_F(Textures, TextureToImageReportsAnyImageFailureAsMemory)
{
    // pixels is null in both, so the size has to be refused before a byte is copied. The reason
    // itself is not passed on: RYX_ENOMEM stands for too wide as well as for empty.
    ryx_texture_t too_wide = {32768, 1, 4, nullptr};
    ryx_texture_t empty = {0, 2, 4, nullptr};
    for (ryx_texture_t* t : {&too_wide, &empty}) {
        ryx_errno = RYX_OK;
        EXPECT_EQ(ryx_texture_to_image(ryx, t), nullptr);
        EXPECT_EQ(ryx_errno, RYX_ENOMEM);
    }
    EXPECT_EQ(image_count(), 0);
}

TEST_F(Textures, AreaToImageChecksSizeThenPositionThenEdge)
{
    // {9, 9} with {1, 3} is both too tall and out of place, and has to report the size. x = 3 is
    // not beyond a width of 3, but 3 + 1 runs off it. UINT32_MAX + 1 wraps to 0 in 32 bits and
    // would seem to fit, so the edge test must not rely on that sum.
    const struct {
        uint32_t x, y, w, h;
        ryx_errno_t err;
    } cases[] = {
        {0, 0, 3, 2, RYX_OK},     {1, 0, 2, 2, RYX_OK},
        {2, 1, 1, 1, RYX_OK},     {0, 0, 4, 1, RYX_EDIM},
        {9, 9, 1, 3, RYX_EDIM},                           // size is tested first
        {4, 0, 1, 1, RYX_EPOS},   {0, 3, 1, 1, RYX_EPOS}, // beyond the texture
        {2, 0, 2, 1, RYX_EPOS},   {0, 1, 1, 2, RYX_EPOS}, // runs off the right, bottom
        {3, 0, 1, 1, RYX_EPOS},   {UINT32_MAX, 0, 1, 1, RYX_EPOS},
        {0, 0, 0, 2, RYX_ENOMEM}, {3, 2, 0, 0, RYX_ENOMEM}, // passes, but no empty image
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "{" << c.x << ", " << c.y << "} {" << c.w << ", " << c.h << "}");
        ryx_errno = RYX_OK;
        // Images made by earlier good cases may still be in the list, so the count is compared
        // with the one just before the call.
        const int32_t before = image_count();
        uint32_t xy[2] = {c.x, c.y};
        uint32_t wh[2] = {c.w, c.h};
        ryx_image_t* image = ryx_texture_area_to_image(ryx, &texture, xy, wh);
        EXPECT_EQ(ryx_errno, c.err);
        if (c.err != RYX_OK) {
            EXPECT_EQ(image, nullptr);
            EXPECT_EQ(image_count(), before);
            continue;
        }
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->width, c.w);
        ASSERT_EQ(image->height, c.h);
        // The image's rows are c.w * 4 bytes apart, the texture's 3 * 4. For {2, 1} with {1, 1}
        // the source starts at (1 * 3 + 2) * 4 = 20, the texture's last pixel.
        for (uint32_t r = 0; r < c.h; r++)
            EXPECT_EQ(0, std::memcmp(image->pixels + r * c.w * 4,
                                     pixels.data() + ((c.y + r) * 3 + c.x) * 4, c.w * 4))
                << "row " << r;
    }
}

TEST_F(Textures, DrawTextureReplacesTheCoveredBytesOnly)
{
    ryx_image_t* image = ryx_new_image(ryx, 5, 4);
    ASSERT_NE(image, nullptr);
    // The texture's bytes are 1 to 24, so a 0xAB found later can come from nowhere but this fill.
    std::memset(image->pixels, 0xAB, 5 * 4 * 4);
    ASSERT_TRUE(ryx_draw_texture(image, &texture, 2, 2)); // bottom-right corner, exactly
    for (uint32_t y = 0; y < 4; y++)
        for (uint32_t x = 0; x < 5; x++) {
            const uint8_t* got = image->pixels + (y * 5 + x) * 4;
            if (x >= 2 && y >= 2)
                EXPECT_EQ(0, std::memcmp(got, pixels.data() + ((y - 2) * 3 + x - 2) * 4, 4));
            else
                EXPECT_EQ(got[0] | got[1] << 8 | got[2] << 16 | got[3] << 24, 0xABABABAB);
        }
    EXPECT_EQ(ryx_errno, RYX_OK);
}

TEST_F(Textures, DrawTextureCopiesAlphaInsteadOfBlending)
{
    ryx_image_t* image = ryx_new_image(ryx, 3, 2);
    ASSERT_NE(image, nullptr);
    std::memset(image->pixels, 0xFF, 3 * 2 * 4);
    // Fully transparent black: blended, it would leave the 0xFF bytes as they were; copied, it
    // sets them to 0.
    std::vector<uint8_t> clear(3 * 2 * 4, 0);
    ryx_texture_t transparent = {3, 2, 4, clear.data()};
    ASSERT_TRUE(ryx_draw_texture(image, &transparent, 0, 0));
    EXPECT_EQ(bytes_of(image), clear);
}

TEST_F(Textures, DrawTextureRefusalsLeaveTheImageUnchanged)
{
    ryx_image_t* image = ryx_new_image(ryx, 4, 3);
    ASSERT_NE(image, nullptr);
    std::memset(image->pixels, 0x5A, 4 * 3 * 4);
    const std::vector<uint8_t> before = bytes_of(image);
    std::vector<uint8_t> wide_pixels(5 * 1 * 4, 0);
    ryx_texture_t wide = {5, 1, 4, wide_pixels.data()}; // one wider than the image
    // Size again goes before position, as the wide texture at {9, 9} shows. UINT32_MAX - 1 plus
    // the width 3 wraps to 1, which a check on a 32-bit sum would let through.
    const struct {
        ryx_texture_t* texture;
        uint32_t x, y;
        ryx_errno_t err;
    } cases[] = {
        {&wide, 0, 0, RYX_EDIM},    {&wide, 9, 9, RYX_EDIM},
        {&texture, 5, 0, RYX_EPOS}, {&texture, 0, 4, RYX_EPOS},
        {&texture, 2, 0, RYX_EPOS}, {&texture, 0, 2, RYX_EPOS},
        {&texture, 4, 3, RYX_EPOS}, {&texture, UINT32_MAX - 1, 0, RYX_EPOS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.texture->width << " wide at " << c.x << ", " << c.y);
        ryx_errno = RYX_OK;
        EXPECT_FALSE(ryx_draw_texture(image, c.texture, c.x, c.y));
        EXPECT_EQ(ryx_errno, c.err);
        EXPECT_EQ(bytes_of(image), before);
    }
}

TEST_F(Textures, XpmqTextureGoesThroughTheSameCopies)
{
    ryx_xpm_t* xpm = ryx_load_xpmq7(RYXQ7_SOURCE_DIR "/tests/data/xpmq7/sample.xpmq7");
    ASSERT_NE(xpm, nullptr) << ryx_strerror(ryx_errno);
    ryx_image_t* image = ryx_texture_to_image(ryx, &xpm->texture);
    ASSERT_NE(image, nullptr);
    // The sample is 4 x 2 pixels of 4 bytes. The comparison reads through xpm, so it has to come
    // before the delete.
    EXPECT_EQ(0, std::memcmp(image->pixels, xpm->texture.pixels, 4 * 2 * 4));
    ryx_delete_xpmq7(xpm);
}

} // namespace

namespace
{

// Saving: what is written loads back byte for byte, and a failed save leaves no file behind.
TEST_F(PngFiles, SavedTextureLoadsBackEqual)
{
    std::vector<uint8_t> pixels = numbered_pixels(5, 3);
    for (size_t i = 3; i < pixels.size(); i += 16)
        pixels[i] = 0; // transparent pixels keep their colour bytes too
    const ryx_texture_t texture = {5, 3, 4, pixels.data()};
    // A UTF-8 name, and a second save over the first file.
    const std::string path = dir + "/caf\xC3\xA9.png";
    written.push_back(path);
    ASSERT_TRUE(ryx_save_png(&texture, path.c_str())) << ryx_strerror(ryx_errno);
    // texture points to pixels, so the second save writes the changed byte. Had the first file
    // stayed in place, the load would give the old one.
    pixels[0] ^= 0xFF;
    ASSERT_TRUE(ryx_save_png(&texture, path.c_str())) << ryx_strerror(ryx_errno);
    ryx_texture_t* loaded = ryx_load_png(path.c_str());
    ASSERT_NE(loaded, nullptr) << ryx_strerror(ryx_errno);
    EXPECT_EQ(loaded->width, 5u);
    EXPECT_EQ(loaded->height, 3u);
    EXPECT_EQ(std::vector<uint8_t>(loaded->pixels, loaded->pixels + pixels.size()), pixels);
    ryx_delete_texture(loaded);
    EXPECT_EQ(ryx_errno, RYX_OK);
}

// The header promises 8-bit RGBA, and the encoder would choose the smallest lossless type
// instead: RGB for an opaque picture, a palette for a few colours, grey for grey pixels.
TEST_F(PngFiles, SavedFilesAreEightBitRgbaWhateverThePixels)
{
    const auto filled = [](auto colour_of) {
        std::vector<uint8_t> pixels(64 * 64 * 4);
        for (size_t i = 0; i < 64 * 64; i++) {
            const uint32_t c = colour_of(i);
            // Red comes first: k = 0 takes bits 24 to 31 and k = 3 the alpha in the low byte.
            for (int k = 0; k < 4; k++)
                pixels[i * 4 + k] = static_cast<uint8_t>(c >> (24 - 8 * k));
        }
        return pixels;
    };
    const struct {
        const char* name;
        std::vector<uint8_t> pixels;
    } cases[] = {
        {"opaque", filled([](size_t i) { return static_cast<uint32_t>(i * 2654435761u) | 0xFF; })},
        {"two colours", filled([](size_t i) { return i % 2 ? 0xFF0000FFu : 0x0000FFFFu; })},
        {"opaque grey", filled([](size_t i) { return (i % 256) * 0x01010100u | 0xFF; })},
        {"transparent", filled([](size_t) { return 0u; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> pixels = c.pixels;
        const ryx_texture_t texture = {64, 64, 4, pixels.data()};
        const std::string path = dir + "/type.png";
        written.push_back(path);
        ASSERT_TRUE(ryx_save_png(&texture, path.c_str())) << ryx_strerror(ryx_errno);
        // The file is read raw because the loader gives RGBA whatever the file holds, which would
        // hide the type.
        FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        // Room for the 8 bytes of signature and the 25 of IHDR. Bit depth follows width and
        // height, at 16 + 8 = 24, and the colour type is at 25, where 6 means RGB with alpha.
        uint8_t header[33] = {};
        EXPECT_EQ(std::fread(header, 1, sizeof(header), file), sizeof(header));
        std::fclose(file);
        EXPECT_EQ(header[24], 8) << "bit depth";
        EXPECT_EQ(header[25], 6) << "colour type";
        ryx_texture_t* loaded = ryx_load_png(path.c_str());
        ASSERT_NE(loaded, nullptr) << ryx_strerror(ryx_errno);
        EXPECT_EQ(std::vector<uint8_t>(loaded->pixels, loaded->pixels + pixels.size()), pixels);
        ryx_delete_texture(loaded);
    }
}

TEST_F(PngFiles, SaveFailuresSetTheirNumberAndLeaveNoFile)
{
    std::vector<uint8_t> pixels = numbered_pixels(2, 2);
    // The first three are refused for their shape: no width, no height, 3 bytes per pixel. The
    // last two have good pixels and a path that cannot be opened for writing.
    const struct {
        ryx_texture_t texture;
        std::string path;
        ryx_errno_t error;
    } cases[] = {
        {{0, 2, 4, pixels.data()}, dir + "/wide0.png", RYX_EDIM},
        {{2, 0, 4, pixels.data()}, dir + "/high0.png", RYX_EDIM},
        {{2, 2, 3, pixels.data()}, dir + "/rgb.png", RYX_EDIM},
        {{2, 2, 4, pixels.data()}, dir + "/missing/folder.png", RYX_EOPEN},
        {{2, 2, 4, pixels.data()}, dir, RYX_EOPEN}, // a directory
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ryx_errno = RYX_OK;
        EXPECT_FALSE(ryx_save_png(&c.texture, c.path.c_str()));
        EXPECT_EQ(ryx_errno, c.error);
        // The folder itself exists, so the check for a leftover file does not apply to it. These
        // paths are not added to written, as no file is expected there.
        if (c.path != dir) {
            EXPECT_NE(access(c.path.c_str(), F_OK), 0);
        }
    }
}

TEST(PngSave, FailedWriteIsReported)
{
    // /dev/full takes the open and refuses every write, as a full disk does.
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    std::vector<uint8_t> pixels = numbered_pixels(64, 64);
    const ryx_texture_t texture = {64, 64, 4, pixels.data()};
    ryx_errno = RYX_OK;
    EXPECT_FALSE(ryx_save_png(&texture, "/dev/full"));
    // The open succeeds for this device, so RYX_EOPEN covers a failed write as well.
    EXPECT_EQ(ryx_errno, RYX_EOPEN);
}

} // namespace
