// Keyboard: real X key events (xdotool, through XTEST) on a visible window that holds the focus,
// read back through the key hook and ryx_is_key_down.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"
#include "ryx_test_x11.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <X11/keysym.h>

namespace
{

struct event_log {
    ryx_t* ryx = nullptr;
    int tag = 0; // which hook function wrote an entry
    struct entry {
        ryx_key_data_t data;
        int tag;
        bool down; // ryx_is_key_down(data.key) while the hook ran
    };
    std::vector<entry> entries;

    bool has(keys_t key, action_t action) const
    {
        for (const entry& e : entries)
            if (e.data.key == key && e.data.action == action)
                return true;
        return false;
    }
    int count(action_t action) const
    {
        int n = 0;
        for (const entry& e : entries)
            n += e.data.action == action;
        return n;
    }
};

void ryx_test_log(event_log* log, ryx_key_data_t data, int tag)
{
    log->entries.push_back({data, tag, ryx_is_key_down(log->ryx, data.key)});
}
void ryx_test_hook_one(ryx_key_data_t data, void* param)
{
    ryx_test_log(static_cast<event_log*>(param), data, 1);
}
void ryx_test_hook_two(ryx_key_data_t data, void* param)
{
    ryx_test_log(static_cast<event_log*>(param), data, 2);
}

class Keys : public RyxXWindow
{
  protected:
    void SetUp() override
    {
        RyxXWindow::SetUp();
        log.ryx = ryx;
    }
    void TearDown() override
    {
        RyxXWindow::TearDown();
        // The X server outlives this test: leave no key held for the next one.
        ryx_test_xdo("keyup w shift ctrl alt super");
    }

    // Sends the keys, then runs frames until `until` holds. A held key's repeats come on the
    // server's own clock, after its autorepeat delay: such a step gets a far larger frame limit.
    bool keys_until(const std::string& xdo, std::function<bool()> until, int limit = 2000)
    {
        return run_steps({{[xdo] { ryx_test_xdo(xdo); }, std::move(until)}}, limit).finished;
    }

    event_log log;
};

TEST_F(Keys, HookGetsKeyActionScancodeAndModifiersUnchanged)
{
    // The modifiers are held around both the press and the release (xdotool's "shift+a" lets go
    // of Shift before A, and that release rightly carries no modifier).
    const struct {
        const char* held; // xdotool's names
        const char* tap;
        keys_t key;
        int modifier;
    } cases[] = {
        {"", "a", RYX_KEY_A, 0},
        {"shift", "a", RYX_KEY_A, RYX_SHIFT},
        {"shift ctrl", "a", RYX_KEY_A, RYX_SHIFT | RYX_CONTROL},
        {"alt", "x", RYX_KEY_X, RYX_ALT},
        {"super", "F1", RYX_KEY_F1, RYX_SUPERKEY},
        {"ctrl", "Escape", RYX_KEY_ESCAPE, RYX_CONTROL},
        {"", "KP_Add", RYX_KEY_KP_ADD, 0},
        {"", "Right", RYX_KEY_RIGHT, 0},
    };
    ryx_key_hook(ryx, ryx_test_hook_one, &log);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.held) + " " + c.tap);
        log.entries.clear();
        const std::string held = c.held;
        ASSERT_TRUE(keys_until(held.empty()
                                   ? std::string("key ") + c.tap
                                   : "keydown " + held + " key " + c.tap + " keyup " + held,
                               [&] { return log.has(c.key, RYX_RELEASE); }));

        std::vector<event_log::entry> mine;
        for (const auto& e : log.entries)
            if (e.data.key == c.key)
                mine.push_back(e);
        ASSERT_EQ(mine.size(), 2u);
        EXPECT_EQ(mine[0].data.action, RYX_PRESS);
        EXPECT_EQ(mine[1].data.action, RYX_RELEASE);
        for (const auto& e : mine) {
            EXPECT_EQ(e.data.os_key, glfwGetKeyScancode(c.key));
            EXPECT_EQ(static_cast<int>(e.data.modifier), c.modifier);
        }
    }
}

// GLFW has no name for a media key: it still arrives, as -1 with the X server's keycode.
TEST_F(Keys, HookGetsKeysGlfwCannotIdentify)
{
    ryx_key_hook(ryx, ryx_test_hook_one, &log);
    const keys_t unknown = RYX_KEY_UNKNOWN;
    ASSERT_TRUE(keys_until("key XF86AudioPlay", [&] { return log.has(unknown, RYX_RELEASE); }));
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].data.action, RYX_PRESS);
    EXPECT_EQ(log.entries[0].data.os_key, log.entries[1].data.os_key);
    EXPECT_GE(log.entries[0].data.os_key, 8); // X keycodes are 8 to 255
    EXPECT_LE(log.entries[0].data.os_key, 255);
}

TEST_F(Keys, SecondHookReplacesFunctionAndParameter)
{
    event_log first;
    first.ryx = ryx;
    ryx_key_hook(ryx, ryx_test_hook_one, &first);
    ryx_key_hook(ryx, ryx_test_hook_two, &log);
    ASSERT_TRUE(keys_until("key b", [&] { return log.has(RYX_KEY_B, RYX_RELEASE); }));
    EXPECT_TRUE(first.entries.empty());
    ASSERT_EQ(log.entries.size(), 2u);
    for (const auto& e : log.entries)
        EXPECT_EQ(e.tag, 2);
}

// The server's own autorepeat: one press, repeats while held, one release, all of the same key,
// and the polled state reads down throughout.
TEST_F(Keys, HeldKeyRepeatsAndReadsDownUntilReleased)
{
    ryx_key_hook(ryx, ryx_test_hook_one, &log);
    EXPECT_FALSE(ryx_is_key_down(ryx, RYX_KEY_W));
    ASSERT_TRUE(keys_until(
        "keydown w", [&] { return log.count(RYX_REPEAT) >= 2; }, 100000));
    ASSERT_TRUE(keys_until("keyup w", [&] { return log.has(RYX_KEY_W, RYX_RELEASE); }));
    EXPECT_FALSE(ryx_is_key_down(ryx, RYX_KEY_W));

    const auto& events = log.entries;
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events.front().data.action, RYX_PRESS);
    EXPECT_EQ(events.back().data.action, RYX_RELEASE);
    EXPECT_FALSE(events.back().down);
    for (size_t i = 0; i < events.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].data.key, RYX_KEY_W);
        EXPECT_EQ(events[i].data.os_key, events[0].data.os_key);
        if (i > 0 && i + 1 < events.size()) {
            EXPECT_EQ(events[i].data.action, RYX_REPEAT);
            EXPECT_TRUE(events[i].down);
        }
    }
    EXPECT_TRUE(events.front().down);
}

TEST_F(Keys, IsKeyDownWorksWithoutAHook)
{
    ASSERT_TRUE(keys_until("keydown w", [&] { return ryx_is_key_down(ryx, RYX_KEY_W); }));
    ASSERT_TRUE(keys_until("keyup w", [&] { return !ryx_is_key_down(ryx, RYX_KEY_W); }));
    // A code GLFW does not know reads as released.
    EXPECT_FALSE(ryx_is_key_down(ryx, static_cast<keys_t>(1000)));
    EXPECT_EQ(ryx_errno, RYX_OK);
}

void ryx_test_record_char(uint32_t codepoint, void* param)
{
    static_cast<std::vector<uint32_t>*>(param)->push_back(codepoint);
}

// Puts keysyms on keycodes that carry none, for the scope. xdotool would do it by itself for
// a character off the layout, but it takes the key back as soon as it has sent it, before the
// window's next poll reads the event, which then translates to nothing.
class ryx_test_extra_keys
{
  public:
    explicit ryx_test_extra_keys(std::vector<KeySym> keysyms) : display_(XOpenDisplay(nullptr))
    {
        if (!display_)
            return;
        int low = 0, high = 0, per = 0;
        XDisplayKeycodes(display_, &low, &high);
        KeySym* map =
            XGetKeyboardMapping(display_, static_cast<KeyCode>(low), high - low + 1, &per);
        for (int code = high; code >= low && keycodes_.size() < keysyms.size(); code--) {
            bool empty = true;
            for (int i = 0; i < per; i++)
                empty = empty && map[(code - low) * per + i] == NoSymbol;
            if (empty)
                keycodes_.push_back(code);
        }
        XFree(map);
        for (size_t i = 0; i < keycodes_.size(); i++)
            XChangeKeyboardMapping(display_, keycodes_[i], 1, &keysyms[i], 1);
        XSync(display_, False);
    }
    ~ryx_test_extra_keys()
    {
        if (!display_)
            return;
        KeySym none = NoSymbol;
        for (int code : keycodes_)
            XChangeKeyboardMapping(display_, code, 1, &none, 1);
        XCloseDisplay(display_);
    }
    ryx_test_extra_keys(const ryx_test_extra_keys&) = delete;
    ryx_test_extra_keys& operator=(const ryx_test_extra_keys&) = delete;
    size_t count() const { return keycodes_.size(); }

  private:
    Display* display_;
    std::vector<int> keycodes_;
};

TEST_F(Keys, CharHookGetsTypedCodePointsBesideTheKeyHook)
{
    std::vector<uint32_t> typed;
    ryx_char_hook(ryx, ryx_test_record_char, &typed);
    ryx_key_hook(ryx, ryx_test_hook_one, &log);
    // Shift makes the capital; the accented letter and the euro sign are not on the US layout.
    const ryx_test_extra_keys extra({XK_eacute, XK_EuroSign});
    ASSERT_EQ(extra.count(), 2u);
    int frames = 0; // one frame, so that the window has seen the new keyboard mapping
    ASSERT_TRUE(run_steps({{nullptr, [&] { return ++frames > 1; }}}).finished);
    ASSERT_TRUE(keys_until("type --delay 30 'aZ \xC3\xA9\xE2\x82\xAC'", [&] {
        return typed.size() >= 5;
    })) << testing::PrintToString(typed);
    EXPECT_EQ(typed, (std::vector<uint32_t>{'a', 'Z', ' ', 0xE9, 0x20AC}));
    EXPECT_TRUE(log.has(RYX_KEY_A, RYX_RELEASE)); // the key hook still sees every key

    // NULL silences the character hook and leaves the key hook alone.
    ryx_char_hook(ryx, nullptr, nullptr);
    log.entries.clear();
    ASSERT_TRUE(keys_until("key b", [&] { return log.has(RYX_KEY_B, RYX_RELEASE); }));
    EXPECT_EQ(typed.size(), 5u);
    EXPECT_EQ(ryx_errno, RYX_OK);
}

TEST_F(Keys, KeyNameIsTheLayoutsTextOrNull)
{
    const char* w = ryx_get_key_name(RYX_KEY_W, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w, "w");
    // A key GLFW has no code for is named by its scancode.
    const char* by_scancode = ryx_get_key_name(RYX_KEY_UNKNOWN, glfwGetKeyScancode(GLFW_KEY_W));
    ASSERT_NE(by_scancode, nullptr);
    EXPECT_STREQ(by_scancode, "w");
    for (keys_t unnamed : {RYX_KEY_ESCAPE, RYX_KEY_F1, RYX_KEY_LEFT_SHIFT, RYX_KEY_RIGHT})
        EXPECT_EQ(ryx_get_key_name(unnamed, 0), nullptr) << unnamed;
    EXPECT_EQ(ryx_errno, RYX_OK);
}

} // namespace

TEST(KeyNameWithoutInit, IsNull)
{
    EXPECT_EQ(ryx_get_key_name(RYX_KEY_W, 0), nullptr);
}
