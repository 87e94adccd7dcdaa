// What hostile files cost, and what a failed save leaves behind: image data longer than its
// picture, pictures above the pixel limit or past 4 GiB of inflated data, things that are not
// regular files, rows that never end, saves cut short. Every file is made here. A cost is bounded
// by the largest request the failing allocator saw (support/ryx_test_alloc.h) and, where the PNG
// decoder is a shared library the wrapper does not reach, by a cap on the address space; never by
// a clock. POSIX only: FIFOs, devices, permissions and a file-size limit.
#include "RYXQ7/RYXQ7.h"
#include "runs/ryx_runs.h"
#include "ryx_internal.h"
#include "ryx_test_alloc.h"
#include "ryx_test_fds.h"
#include "ryx_test_memory.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// A deflate stream of fixed codes written bit by bit, least significant bit first; Huffman codes
// go in from their most significant bit, as deflate wants them.
class ryx_bits_t
{
  public:
    void put(uint32_t value, unsigned count)
    {
        for (unsigned i = 0; i < count; i++)
            bit((value >> i) & 1);
    }
    void code(uint32_t value, unsigned length)
    {
        for (unsigned i = length; i-- > 0;)
            bit((value >> i) & 1);
    }
    std::vector<uint8_t> bytes;

  private:
    void bit(uint32_t b)
    {
        if (used % 8 == 0)
            bytes.push_back(0);
        bytes.back() = static_cast<uint8_t>(bytes.back() | b << (used % 8));
        used++;
    }
    size_t used = 0;
};

// A zlib stream of `zeros` zero bytes (at least 1) with its right Adler-32: one literal 0, then
// copies of 258 bytes at distance 1 (13 bits each, 20 000 : 1), then literals for the rest.
std::vector<uint8_t> zlib_zeros(size_t zeros)
{
    ryx_bits_t bits;
    bits.put(1, 1);     // the last block
    bits.put(1, 2);     // of fixed codes
    bits.code(0x30, 8); // literal 0
    size_t left = zeros - 1;
    for (; left >= 258; left -= 258) {
        bits.code(0xC5, 8); // length code 285: 258 bytes
        bits.code(0, 5);    // distance code 0: 1 byte back
    }
    for (; left > 0; left--)
        bits.code(0x30, 8);
    bits.code(0, 7); // end of block
    std::vector<uint8_t> out = bits.bytes;
    out.insert(out.begin(), {0x78, 0x01}); // the zlib header: deflate, no dictionary
    // Over zeros the Adler-32's first sum stays 1 and the second counts the bytes.
    const uint32_t adler = static_cast<uint32_t>(zeros % 65521) << 16 | 1;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(adler >> shift));
    return out;
}

void append_chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data)
{
    unsigned char* out = nullptr;
    size_t size = 0;
    EXPECT_EQ(
        lodepng_chunk_create(&out, &size, static_cast<unsigned>(data.size()), type, data.data()),
        0u);
    png.insert(png.end(), out, out + size);
    std::free(out);
}

// A PNG file of one IDAT chunk holding idat, its header as given.
std::vector<uint8_t> png_file(uint32_t width, uint32_t height, uint8_t depth, uint8_t colour,
                              uint8_t interlace, const std::vector<uint8_t>& idat)
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    for (uint32_t side : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(static_cast<uint8_t>(side >> shift));
    header.insert(header.end(), {depth, colour, 0, 0, interlace});
    append_chunk(png, "IHDR", header);
    append_chunk(png, "IDAT", idat);
    append_chunk(png, "IEND", {});
    return png;
}

// The header of a picture that claims width x height over a few bytes of data.
std::vector<uint8_t> png_claiming(uint32_t width, uint32_t height, uint8_t depth = 8,
                                  uint8_t colour = 6, uint8_t interlace = 0)
{
    return png_file(width, height, depth, colour, interlace, zlib_zeros(64));
}

std::vector<uint8_t> bytes_of(const std::string& text)
{
    return {text.begin(), text.end()};
}

// Sets the pixel limit for its lifetime.
class ryx_pixel_limit_t
{
  public:
    explicit ryx_pixel_limit_t(uint64_t pixels) : saved(ryx_set_pixel_limit(pixels)) {}
    ~ryx_pixel_limit_t() { ryx_set_pixel_limit(saved); }

  private:
    uint64_t saved;
};

constexpr size_t MiB = size_t{1} << 20;

struct ryx_load_t {
    ryx_errno_t err;
    std::string message; // what the load wrote to standard error
    size_t largest;      // the largest single request it made
    std::vector<uint8_t> pixels;
};

class FileSafety : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ryx_safety_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        for (const std::string& name : names())
            remove((dir + "/" + name).c_str());
        rmdir(dir.c_str());
    }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::vector<uint8_t> read(const std::string& name) const
    {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // What the folder holds, in name order.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* entry = readdir(d))
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    out.push_back(entry->d_name);
            closedir(d);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // Loads path with the loader its name asks for, under a cap of `cap` bytes of address space
    // beyond what the process uses. A failed load must leave no block and no descriptor.
    static ryx_load_t load(const std::string& path, size_t cap = 32 * MiB)
    {
        const bool png = path.find(".xpmq7") == std::string::npos;
        const int fds = ryx_test_open_fds();
        ryx_errno = RYX_OK;
        ryx_test_alloc_forget(false);
        ryx_test_alloc_reset_largest();
        testing::internal::CaptureStderr();
        ryx_texture_t* png_texture = nullptr;
        ryx_xpm_t* xpm = nullptr;
        {
            const ryx_address_cap_t capped(cap);
            const ryx_test_fail_nth remember(0);
            if (png)
                png_texture = ryx_load_png(path.c_str());
            else
                xpm = ryx_load_xpmq7(path.c_str());
        }
        ryx_load_t result{
            ryx_errno, testing::internal::GetCapturedStderr(), ryx_test_alloc_largest(), {}};
        const ryx_texture_t* texture = png ? png_texture : xpm ? &xpm->texture : nullptr;
        if (texture) {
            result.pixels.assign(texture->pixels,
                                 texture->pixels + size_t{texture->width} * texture->height * 4);
            png ? ryx_delete_texture(png_texture) : ryx_delete_xpmq7(xpm);
        } else {
            EXPECT_EQ(ryx_test_alloc_live_count(), 0u) << "a failed load left a block";
        }
        EXPECT_EQ(ryx_test_open_fds(), fds) << "a load left a descriptor";
        return result;
    }
    std::string dir;
};

// The header's size sets how far the image data is inflated: data that goes on (64 MiB of zeros
// in a 420 KB file) stops a few hundred bytes past the picture, and one byte too many fails as
// surely as a gigabyte.
TEST_F(FileSafety, PngImageDataIsInflatedNoFurtherThanThePicture)
{
    // 1 x 1 RGBA: a filter byte and 4 bytes. 5 x 3 grey, interlaced: 22 bytes over its passes.
    const std::string overrun =
        "RYXQ7: LodePNG: tried to decompress zlib or deflate data larger than desired "
        "max_output_size\n";
    const struct {
        const char* name;
        uint32_t width, height;
        uint8_t colour, interlace;
        size_t inflated;
        ryx_errno_t err;
    } cases[] = {
        {"1 x 1, 64 MiB", 1, 1, 6, 0, 64 * MiB, RYX_EBADPNG},
        {"1 x 1, one byte over", 1, 1, 6, 0, 6, RYX_EBADPNG},
        {"1 x 1, exact", 1, 1, 6, 0, 5, RYX_OK},
        {"5 x 3 interlaced, 64 MiB", 5, 3, 0, 1, 64 * MiB, RYX_EBADPNG},
        {"5 x 3 interlaced, one byte over", 5, 3, 0, 1, 23, RYX_EBADPNG},
        {"5 x 3 interlaced, exact", 5, 3, 0, 1, 22, RYX_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ryx_load_t got =
            load(write("zeros.png", png_file(c.width, c.height, 8, c.colour, c.interlace,
                                             zlib_zeros(c.inflated))),
                 16 * MiB);
        EXPECT_EQ(got.err, c.err) << ryx_strerror(got.err);
        EXPECT_LT(got.largest, MiB);
        if (c.err == RYX_OK) {
            EXPECT_EQ(got.message, "");
            // Zero samples: black, opaque (grey has no alpha) or transparent (RGBA's is 0).
            const uint8_t alpha = c.colour == 6 ? 0 : 255;
            std::vector<uint8_t> want;
            for (uint32_t i = 0; i < c.width * c.height; i++)
                want.insert(want.end(), {0, 0, 0, alpha});
            EXPECT_EQ(got.pixels, want);
        } else if (c.inflated > MiB) {
            EXPECT_EQ(got.message, overrun);
        }
    }
}

// The limit on pixels, for both loaders: refused from the header, with nothing allocated for
// the picture; at the limit exactly, a picture loads; 0 leaves the 32767-a-side rule alone.
TEST_F(FileSafety, PixelLimitIsCheckedFromTheHeader)
{
    std::vector<uint8_t> numbered(16 * 16 * 4);
    for (size_t i = 0; i < numbered.size(); i++)
        numbered[i] = static_cast<uint8_t>(i * 7);
    unsigned char* encoded = nullptr;
    size_t size = 0;
    ASSERT_EQ(lodepng_encode32(&encoded, &size, numbered.data(), 16, 16), 0u);
    const std::vector<uint8_t> png16(encoded, encoded + size);
    std::free(encoded);
    const std::vector<uint8_t> sample = bytes_of("!XPMQ7\n4 2 2 1 c\n. #00000000\nX #FF0000FF\n"
                                                 ".XX.\nX..X\n");
    const uint64_t standard = RYX_PIXEL_LIMIT_DEFAULT;
    const struct {
        const char* name;
        std::string file;
        uint64_t limit;
        ryx_errno_t err;
        const char* message; // the one line of a refusal, for PNG
    } cases[] = {
        {"png at the limit", write("16.png", png16), 256, RYX_OK, ""},
        {"png one above", write("16.png", png16), 255, RYX_ELIMIT,
         "RYXQ7: PNG: 16 x 16 pixels: above the limit of 255 pixels\n"},
        {"png, no limit", write("16.png", png16), 0, RYX_OK, ""},
        // A 130 KB 1-bit file could state this, and a valid one would cost 4.3 GB.
        {"png 32767 x 32767", write("big.png", png_claiming(32767, 32767, 1, 0)), standard,
         RYX_ELIMIT, "RYXQ7: PNG: 32767 x 32767 pixels: above the limit of 268435456 pixels\n"},
        {"png 16385 x 16384", write("over.png", png_claiming(16385, 16384)), standard, RYX_ELIMIT,
         "RYXQ7: PNG: 16385 x 16384 pixels: above the limit of 268435456 pixels\n"},
        // Within the limit the header passes, and the data is judged: far too short.
        {"png 16384 x 16384", write("square.png", png_claiming(16384, 16384)), standard,
         RYX_EBADPNG, "RYXQ7: LodePNG: image data too short for the picture's size\n"},
        {"png 32767 x 32767, no limit", write("big.png", png_claiming(32767, 32767, 1, 0)), 0,
         RYX_EBADPNG, "RYXQ7: LodePNG: image data too short for the picture's size\n"},
        {"xpmq7 at the limit", write("s.xpmq7", sample), 8, RYX_OK, ""},
        {"xpmq7 one above", write("s.xpmq7", sample), 7, RYX_ELIMIT, ""},
        {"xpmq7 empty picture", write("e.xpmq7", bytes_of("!XPMQ7\n0 3 0 1 c\n\n\n\n")), 1, RYX_OK,
         ""},
        {"xpmq7 32767 x 32767", write("big.xpmq7", bytes_of("!XPMQ7\n32767 32767 0 0 c\n")),
         standard, RYX_ELIMIT, ""},
        {"xpmq7 32767 x 32767, no limit",
         write("big.xpmq7", bytes_of("!XPMQ7\n32767 32767 0 0 c\n")), 0, RYX_EBADXPM, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ryx_pixel_limit_t limit(c.limit);
        const ryx_load_t got = load(c.file);
        EXPECT_EQ(got.err, c.err) << ryx_strerror(got.err);
        EXPECT_EQ(got.message, c.message);
        if (c.err != RYX_OK) {
            EXPECT_LT(got.largest, MiB);
        }
    }
    EXPECT_STREQ(ryx_strerror(RYX_ELIMIT), "Picture or sound is larger than the load limit allows");
}

// LodePNG checks the inflated data's Adler-32 over a length cut to 32 bits, so a valid picture
// of more than 4 GiB of it would fail as damaged: such pictures are refused from the header.
// Only a raised limit lets one through: 16-bit RGBA, 8 bytes a pixel, above 536 million pixels.
TEST_F(FileSafety, PngDataPast4GiBIsRefusedUpFront)
{
    const struct {
        uint32_t width, height;
        uint8_t depth, colour, interlace;
        ryx_errno_t err;
    } cases[] = {
        {32767, 16385, 16, 6, 0, RYX_EDIM},    // 16385 x (1 + 262136): 4 295 114 745 bytes
        {32767, 16385, 16, 6, 1, RYX_EDIM},    // the passes add filter bytes, never fewer
        {32767, 16383, 16, 6, 0, RYX_EBADPNG}, // 4 294 590 455: passes, data too short
        {32767, 32767, 8, 6, 0, RYX_EBADPNG},  // 4 294 737 923: the largest 8-bit RGBA
    };
    const ryx_pixel_limit_t unlimited(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << int{c.depth}
                                        << " bits, interlace " << int{c.interlace});
        const ryx_load_t got = load(
            write("wide.png", png_claiming(c.width, c.height, c.depth, c.colour, c.interlace)));
        EXPECT_EQ(got.err, c.err) << ryx_strerror(got.err);
        EXPECT_LT(got.largest, MiB);
        if (c.err == RYX_EDIM) {
            EXPECT_EQ(got.message, "RYXQ7: PNG: " + std::to_string(c.width) + " x " +
                                       std::to_string(c.height) +
                                       " pixels: image data above 4 GiB\n");
        }
    }
}

// A folder, a FIFO (with no writer, or with one that promises 32767 x 32767 pixels) and an
// endless device: refused as soon as they are opened, without waiting and without reading.
TEST_F(FileSafety, OnlyRegularFilesAreRead)
{
    const std::vector<uint8_t> promise = bytes_of("!XPMQ7\n32767 32767 0 0 c\n");
    for (const char* suffix : {".png", ".xpmq7"}) {
        SCOPED_TRACE(suffix);
        const std::string folder = dir + "/folder" + suffix;
        const std::string lonely = dir + "/lonely" + suffix;
        const std::string fed = dir + "/fed" + suffix;
        const std::string zero = dir + "/zero" + suffix;
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        ASSERT_EQ(mkfifo(lonely.c_str(), 0644), 0);
        ASSERT_EQ(mkfifo(fed.c_str(), 0644), 0);
        ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
        // Read and write: a FIFO's own writer, so the bytes wait in it for a reader.
        const int writer = open(fed.c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(writer, 0);
        ASSERT_EQ(::write(writer, promise.data(), promise.size()),
                  static_cast<ssize_t>(promise.size()));
        for (const std::string& path : {folder, lonely, fed, zero}) {
            SCOPED_TRACE(path);
            const ryx_pixel_limit_t unlimited(0);
            const ryx_load_t got = load(path);
            EXPECT_EQ(got.err, RYX_EOPEN) << ryx_strerror(got.err);
            EXPECT_EQ(got.message, suffix[1] == 'p' ? "RYXQ7: PNG: not a regular file\n" : "");
            EXPECT_LT(got.largest, MiB);
        }
        close(writer);
        rmdir(folder.c_str());
    }
}

// A row is read no further than one character past its length, however long the line goes on;
// a line that may be long (a colour line, with text after its digits) grows its block by
// doubling, not by a fixed step.
TEST_F(FileSafety, XpmqLongLinesCostWhatTheyHold)
{
    const std::string head = "!XPMQ7\n1 1 1 1 c\nX #FF0000FF";
    const ryx_load_t long_row =
        load(write("row.xpmq7", bytes_of(head + "\n" + std::string(16 * MiB, 'X') + "\n")));
    EXPECT_EQ(long_row.err, RYX_EBADXPM);
    EXPECT_LT(long_row.largest, MiB);

    const std::string path =
        write("colour.xpmq7", bytes_of(head + std::string(16 * MiB, 'z') + "\nX\n"));
    ryx_test_alloc_forget(false);
    long allocations = 0;
    ryx_xpm_t* xpm = nullptr;
    {
        const ryx_test_fail_nth count(0);
        xpm = ryx_load_xpmq7(path.c_str());
        allocations = ryx_test_alloc_count();
    }
    ASSERT_NE(xpm, nullptr) << ryx_strerror(ryx_errno);
    EXPECT_EQ(std::vector<uint8_t>(xpm->texture.pixels, xpm->texture.pixels + 4),
              (std::vector<uint8_t>{0xFF, 0, 0, 0xFF}));
    // Record, stream buffer, pixels and a line block doubled up to 32 MiB: about 20. A fixed
    // step of a kilobyte would take some 16 000.
    EXPECT_LT(allocations, 40);
    ryx_delete_xpmq7(xpm);
}

std::vector<uint8_t> noise(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> pixels(size_t{width} * height * 4);
    uint32_t state = 12345;
    for (uint8_t& byte : pixels) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(state >> 16);
    }
    return pixels;
}

// Saves under a limit of 64 KB on the size of any file this process writes: a write past it
// fails with EFBIG, as one on a full disk fails with ENOSPC. For a child process only.
bool save_under_file_limit(const ryx_texture_t* texture, const char* path)
{
    signal(SIGXFSZ, SIG_IGN); // or the write past the limit would end the process
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &limit);
    ryx_errno = RYX_OK;
    return !ryx_save_png(texture, path) && ryx_errno == RYX_EOPEN;
}

// A save that fails part way (here a file-size limit, as a full disk would) leaves the file it
// was to replace byte for byte, and no temporary file beside it. Run in a child process, whose
// limit goes with it.
TEST_F(FileSafety, FailedSaveLeavesTheOldFileWhole)
{
    const std::vector<uint8_t> old = bytes_of("the previous screenshot, kept byte for byte\n");
    const std::string path = write("shot.png", old);
    std::vector<uint8_t> pixels = noise(256, 256); // about 256 KB encoded
    const ryx_texture_t texture = {256, 256, 4, pixels.data()};
    EXPECT_EXIT(std::_Exit(save_under_file_limit(&texture, path.c_str()) ? 0 : 1),
                testing::ExitedWithCode(0), "");
    EXPECT_EQ(read("shot.png"), old);
    EXPECT_EQ(names(), std::vector<std::string>{"shot.png"});
    // Without the limit the same save goes through, and leaves nothing else either.
    ASSERT_TRUE(ryx_save_png(&texture, path.c_str())) << ryx_strerror(ryx_errno);
    EXPECT_EQ(names(), std::vector<std::string>{"shot.png"});
    const ryx_load_t loaded = load(path);
    EXPECT_EQ(loaded.pixels, pixels);
}

// Replacing a file keeps what a write in place kept: its permissions, and a symbolic link that
// pointed at it. A new file gets the usual permissions (0666 less the umask).
TEST_F(FileSafety, SaveKeepsPermissionsAndLinks)
{
    std::vector<uint8_t> pixels = noise(4, 4);
    const ryx_texture_t texture = {4, 4, 4, pixels.data()};
    const std::string kept = write("kept.png", bytes_of("old"));
    ASSERT_EQ(chmod(kept.c_str(), 0640), 0);
    const std::string link = dir + "/link.png";
    ASSERT_EQ(symlink("kept.png", link.c_str()), 0);
    const mode_t umask_before = umask(022);
    const std::string fresh = dir + "/fresh.png";
    const bool saved_fresh = ryx_save_png(&texture, fresh.c_str());
    umask(umask_before);
    ASSERT_TRUE(saved_fresh);
    ASSERT_TRUE(ryx_save_png(&texture, link.c_str())) << ryx_strerror(ryx_errno);

    struct stat info;
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced by a file";
    ASSERT_EQ(stat(kept.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    ASSERT_EQ(stat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    EXPECT_EQ(read("kept.png"), read("fresh.png"));
    EXPECT_EQ(names(), (std::vector<std::string>{"fresh.png", "kept.png", "link.png"}));
}

// A record's events take one block of exactly their number, counted by a first pass over the
// text: a block that doubles as they come asks for up to twice that, and copies it each time.
// An allocation that fails is RYX_ENOMEM, as for every other call, not a malformed record.
TEST_F(FileSafety, RecordEventsTakeOneBlockOfTheirExactSize)
{
    constexpr size_t events = 100000; // between two doublings of any starting block
    std::string text = "RYXQ7 input 1\n# by hand\n";
    for (size_t i = 0; i < events; i++)
        text += "0 close\n";
    text += "1 end\n";
    ryx_record_t record = {};
    char reason[256];
    long allocations = 0;
    ryx_test_alloc_reset_largest();
    {
        const ryx_test_fail_nth count(0);
        ASSERT_TRUE(ryx_parse_record(text.data(), text.size(), &record, reason, sizeof(reason)))
            << reason;
        allocations = ryx_test_alloc_count();
    }
    EXPECT_EQ(record.count, events);
    EXPECT_EQ(record.end, 1u);
    EXPECT_EQ(allocations, 1);
    EXPECT_EQ(ryx_test_alloc_largest(), events * sizeof(ryx_event_t));
    ryx_record_free(&record);

    ryx_errno = RYX_OK;
    {
        const ryx_test_fail_nth fail(1);
        EXPECT_FALSE(ryx_parse_record(text.data(), text.size(), &record, reason, sizeof(reason)));
    }
    EXPECT_EQ(ryx_errno, RYX_ENOMEM) << ryx_strerror(ryx_errno);
    EXPECT_NE(std::string(reason).find("out of memory"), std::string::npos) << reason;
    ryx_record_free(&record);
    EXPECT_EQ(ryx_test_alloc_live_count(), 0u);
}

// Temporary names nobody can block: every name an earlier process of this pid could have left
// under the old scheme (.ryxq7-<pid>-<0..99>.tmp) is taken, and the save goes through.
TEST_F(FileSafety, LeftoverTemporaryNamesDoNotBlockASave)
{
    std::vector<std::string> expected = {"shot.png"};
    for (int i = 0; i < 100; i++) {
        const std::string name =
            ".ryxq7-" + std::to_string(getpid()) + "-" + std::to_string(i) + ".tmp";
        write(name, bytes_of("left by a crash"));
        expected.push_back(name);
    }
    std::sort(expected.begin(), expected.end());
    std::vector<uint8_t> pixels = noise(8, 8);
    const ryx_texture_t texture = {8, 8, 4, pixels.data()};
    ASSERT_TRUE(ryx_save_png(&texture, (dir + "/shot.png").c_str())) << ryx_strerror(ryx_errno);
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(load(dir + "/shot.png").pixels, pixels);
}

// Saves killed part way leave nothing behind: the file-size limit's signal, left to its default,
// ends the child inside the write, as a SIGKILL would. The old file stays whole.
TEST_F(FileSafety, SaveKilledWhileWritingLeavesNoTemporaryFile)
{
    const std::vector<uint8_t> old = bytes_of("the previous screenshot\n");
    const std::string path = write("shot.png", old);
    std::vector<uint8_t> pixels = noise(256, 256); // about 256 KB encoded
    const ryx_texture_t texture = {256, 256, 4, pixels.data()};
    EXPECT_EXIT(
        {
            signal(SIGXFSZ, SIG_DFL);
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = 64 * 1024;
            setrlimit(RLIMIT_FSIZE, &limit);
            ryx_save_png(&texture, path.c_str());
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGXFSZ), "");
    EXPECT_EQ(read("shot.png"), old);
    EXPECT_EQ(names(), std::vector<std::string>{"shot.png"});
}

} // namespace
