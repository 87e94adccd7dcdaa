// Files dropped on the window, on X11: a drag source of the test's own (support/ryx_test_xdnd.h)
// drops two files with non-ASCII names, percent-encoded in the uri list as file managers send
// them, and the hook gets both paths in UTF-8.
#include "RYXQ7/RYXQ7.h"
#include "ryx_test_x11.h"
#include "ryx_test_xdnd.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{

struct drop_log {
    std::vector<std::vector<std::string>> drops;
};

void record_drop(int32_t count, const char** paths, void* param)
{
    auto* log = static_cast<drop_log*>(param);
    // Copied: the array is valid during the call only.
    log->drops.emplace_back(paths, paths + count);
}

class Drop : public RyxXWindow
{
};

TEST_F(Drop, TwoFilesWithNonAsciiNamesReachTheHookAsUtf8Paths)
{
    const std::vector<std::string> files = {
        testing::TempDir() + "\xC3\xA9t\xC3\xA9 level.png",               // été level.png
        testing::TempDir() + "\xE6\x97\xA5\xE6\x9C\xAC-\xE2\x9C\x93.txt", // 日本-✓.txt
    };
    for (const std::string& file : files)
        std::fclose(std::fopen(file.c_str(), "wb"));
    drop_log log;
    ryx_drop_hook(ryx, record_drop, &log);
    ryx_test_xdnd_source source;
    ASSERT_TRUE(source.ok());
    // GLFW announces XDND version 5 on every window it makes.
    EXPECT_GE(source.target_version(xid), 5);
    const ryx_test_run_t run =
        run_steps({{[&] { source.start(xid, 20, 30, ryx_test_uri_list(files)); },
                    [&] { return source.pump(); }}});
    EXPECT_TRUE(run.finished);
    EXPECT_TRUE(source.accepted);
    ASSERT_EQ(log.drops.size(), 1u);
    EXPECT_EQ(log.drops[0], files);
    for (const std::string& file : files)
        std::remove(file.c_str());
}

TEST_F(Drop, NullSilencesTheHook)
{
    drop_log log;
    ryx_drop_hook(ryx, record_drop, &log);
    ryx_drop_hook(ryx, nullptr, nullptr);
    ryx_test_xdnd_source source;
    ASSERT_TRUE(source.ok());
    const ryx_test_run_t run =
        run_steps({{[&] { source.start(xid, 5, 5, ryx_test_uri_list({"/tmp/x.png"})); },
                    [&] { return source.pump(); }}});
    EXPECT_TRUE(run.finished);
    EXPECT_TRUE(log.drops.empty());
}

} // namespace
