// Assets: loading a 1024 x 1024 XPMQ7 file (2-character keys, 256 colours) against reading its
// bytes with fread, the floor of any loader; ryx_getline against getline(3) over 10 MB of
// 80-character lines; ryx_fnv_hash in bytes per second. The files are made at start-up in a
// temporary directory and removed at exit. Decoding PNG files with ryx_load_png against libpng's
// png_image API and stb_image, each into 8-bit RGBA, on the two pictures tools/gen_bench_pngs.py
// writes into the build (a photo-like one and a sprite sheet).
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

#include <benchmark/benchmark.h>
#include <png.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Each benchmark does its setup before its timed loop and works out its totals after it, so only
// the work being compared is measured. The XPMQ7 and line-reading pairs share one set of generated
// files, whose paths this struct holds; files() builds them on its first call and hands out the
// same object afterwards. The PNG benchmarks take an index instead, which png_path turns into a
// picture and png_label into a matching label. Loaders that report failure skip their benchmark
// with a message, while a failure to generate the files aborts the program.
struct bench_files {
    std::string dir, xpm, lines;
};

// Declared ahead because files() registers it with atexit, while its own body calls files().
void remove_files();

const bench_files& files()
{
    static bench_files made = [] {
        bench_files f;
        const char* tmp = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset. mkdtemp overwrites the six X characters in place, so
        // the pattern has to be a writable string and holds the real directory name afterwards.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ryx_bench_XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        f.dir = pattern;
        f.xpm = f.dir + "/picture.xpmq7";
        f.lines = f.dir + "/lines.txt";

        // 256 keys of two characters from a 16-letter alphabet, one colour each.
        const char alphabet[] = "abcdefghijklmnop";
        std::string xpm = "!XPMQ7\n1024 1024 256 2 c\n";
        // The key is k written as two base-16 digits, so all 256 are distinct: k = 37 gives digits
        // 2 and 5, the key "cf" and the colour #256FBA03.
        for (int k = 0; k < 256; k++) {
            char line[32];
            std::snprintf(line, sizeof(line), "%c%c #%08X\n", alphabet[k / 16], alphabet[k % 16],
                          static_cast<unsigned>(k * 0x01030507u));
            xpm += line;
        }
        for (int y = 0; y < 1024; y++) {
            for (int x = 0; x < 1024; x++) {
                // The mask keeps k within the 256 keys defined above. As 7 is odd, any 256
                // neighbouring pixels of a row use every key once, so there are no runs of one
                // colour. At x = 100, y = 10 the sum 830 becomes 62, the key "do".
                const int k = (x * 7 + y * 13) & 255;
                xpm += alphabet[k / 16];
                xpm += alphabet[k % 16];
            }
            xpm += '\n';
        }
        // 10 MB of lines of 80 characters, line feed included.
        std::string lines;
        // The size is tested before each append, and 80 divides 10,000,000 exactly, so the loop
        // stops at 125,000 lines.
        for (int i = 0; lines.size() < 10u * 1000 * 1000; i++) {
            std::string line(79, static_cast<char>('a' + i % 26));
            lines += line + '\n';
        }
        for (const auto& [path, bytes] : {std::pair{f.xpm, xpm}, std::pair{f.lines, lines}}) {
            FILE* out = std::fopen(path.c_str(), "wb");
            if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
                std::abort();
            std::fclose(out);
        }
        std::atexit(remove_files);
        return f;
    }();
    return made;
}

void remove_files()
{
    std::remove(files().xpm.c_str());
    std::remove(files().lines.c_str());
    rmdir(files().dir.c_str());
}

long file_size(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    return size;
}

void BM_Xpmq7Load(benchmark::State& state)
{
    // Fetched before the loop, so that a first call, which generates the files, stays out of the
    // timing.
    const std::string& path = files().xpm;
    for (auto _ : state) {
        ryx_xpm_t* xpm = ryx_load_xpmq7(path.c_str());
        if (!xpm) {
            state.SkipWithError(ryx_strerror(ryx_errno));
            // SkipWithError does not leave the loop by itself; the break has to follow it.
            break;
        }
        benchmark::DoNotOptimize(xpm->texture.pixels);
        // Freeing is part of the timed work, as it is in the fread floor.
        ryx_delete_xpmq7(xpm);
    }
    state.SetBytesProcessed(state.iterations() * file_size(path));
}
BENCHMARK(BM_Xpmq7Load)->Unit(benchmark::kMillisecond);

// The floor: open, read every byte into a fresh buffer, close.
void BM_Xpmq7FreadFloor(benchmark::State& state)
{
    const std::string& path = files().xpm;
    const long size = file_size(path);
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "rb");
        // Allocated anew on every pass, so the floor also pays for a buffer the size of the file.
        auto* bytes = static_cast<char*>(std::malloc(size));
        const size_t got = std::fread(bytes, 1, size, file);
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(got);
        std::free(bytes);
        std::fclose(file);
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_Xpmq7FreadFloor)->Unit(benchmark::kMillisecond);

void BM_RyxGetline(benchmark::State& state)
{
    const std::string& path = files().lines;
    for (auto _ : state) {
        // Each pass reads to the end of the file, so the next one opens it again.
        FILE* file = std::fopen(path.c_str(), "r");
        ryx_line_t line;
        while (ryx_getline(&line, file, SIZE_MAX))
            benchmark::DoNotOptimize(line.text);
        std::fclose(file);
    }
    state.SetBytesProcessed(state.iterations() * file_size(path));
}
BENCHMARK(BM_RyxGetline)->Unit(benchmark::kMillisecond);

void BM_Getline3(benchmark::State& state)
{
    const std::string& path = files().lines;
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "r");
        // With a null pointer and zero capacity getline allocates the buffer itself, then reuses
        // it for later lines and grows it when needed. One free after the loop is therefore
        // enough.
        char* line = nullptr;
        size_t capacity = 0;
        while (getline(&line, &capacity, file) != -1)
            benchmark::DoNotOptimize(line);
        std::free(line);
        std::fclose(file);
    }
    state.SetBytesProcessed(state.iterations() * file_size(path));
}
BENCHMARK(BM_Getline3)->Unit(benchmark::kMillisecond);

// Key lengths of the XPMQ7 loader (1 to 10) and one long buffer.
void BM_FnvHash(benchmark::State& state)
{
    // The argument is the buffer's length; filling it happens outside the timing.
    const std::vector<char> bytes(static_cast<size_t>(state.range(0)), 'k');
    for (auto _ : state)
        benchmark::DoNotOptimize(ryx_fnv_hash(bytes.data(), bytes.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FnvHash)->Arg(2)->Arg(10)->Arg(64 * 1024);

// The pictures bench/CMakeLists.txt has the tool write, by name.
std::string png_path(int which)
{
    return std::string(RYX_BENCH_PNG_DIR) + (which == 0 ? "/photo.png" : "/sheet.png");
}

void png_label(benchmark::State& state)
{
    state.SetLabel(state.range(0) == 0 ? "photo 2048 x 2048" : "sprite sheet 2048 x 2048");
    // Items are pixels, 4,194,304 per pass. The size is fixed here and in the labels, so both must
    // change if the pictures do.
    state.SetItemsProcessed(state.iterations() * 2048 * 2048);
}

void BM_PngLoad(benchmark::State& state)
{
    const std::string path = png_path(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ryx_texture_t* texture = ryx_load_png(path.c_str());
        if (!texture) {
            state.SkipWithError(ryx_strerror(ryx_errno));
            break;
        }
        benchmark::DoNotOptimize(texture->pixels);
        ryx_delete_texture(texture);
    }
    png_label(state);
}
BENCHMARK(BM_PngLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// libpng's simplified API, the way its manual reads a file into RGBA.
void BM_PngLibpng(benchmark::State& state)
{
    const std::string path = png_path(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        png_image image{};
        // libpng requires the structure zeroed and its version set before the first call.
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) {
            state.SkipWithError(image.message);
            break;
        }
        // Reading the header filled in the file's own format; replacing it requests conversion to
        // RGBA. This must come before PNG_IMAGE_SIZE, which derives the buffer size from it: 2048
        // x 2048 x 4 = 16,777,216 bytes.
        image.format = PNG_FORMAT_RGBA;
        auto* pixels = static_cast<png_bytep>(std::malloc(PNG_IMAGE_SIZE(image)));
        // A row stride of 0 means tightly packed rows. A successful finish releases libpng's own
        // state, leaving just the pixels to free.
        if (!pixels || !png_image_finish_read(&image, nullptr, pixels, 0, nullptr)) {
            std::free(pixels);
            // Needed when the allocation failed, since the read was then never finished and libpng
            // still holds its state.
            png_image_free(&image);
            state.SkipWithError("libpng failed");
            break;
        }
        benchmark::DoNotOptimize(pixels);
        std::free(pixels);
    }
    png_label(state);
}
BENCHMARK(BM_PngLibpng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PngStbImage(benchmark::State& state)
{
    const std::string path = png_path(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int width = 0, height = 0, channels = 0;
        // The final 4 forces RGBA output whatever the file stores; channels receives the file's
        // own count.
        stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
        if (!pixels) {
            state.SkipWithError(stbi_failure_reason());
            break;
        }
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    png_label(state);
}
BENCHMARK(BM_PngStbImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
