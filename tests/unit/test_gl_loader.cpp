// The project's GL loader: it succeeds only for a 3.3 (or newer) desktop context whose every
// 1.0 to 3.3 core entry point it found. ryx_init's RYX_EGLAD rests on that answer.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"
#include "ryx_test_window.h"

#include <glad/glad.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// What the fake loaders below change about the real one.
const char* fake_version = nullptr;
const char* hidden_function = nullptr;

const GLubyte* APIENTRY fake_get_string(GLenum name)
{
    return reinterpret_cast<const GLubyte*>(name == GL_VERSION ? fake_version : "fake");
}

void* loader(const char* name)
{
    if (hidden_function && std::strcmp(name, hidden_function) == 0)
        return nullptr;
    if (fake_version && std::strcmp(name, "glGetString") == 0)
        return reinterpret_cast<void*>(fake_get_string);
    return reinterpret_cast<void*>(glfwGetProcAddress(name));
}

class Loader : public RyxWindow
{
  protected:
    Loader() : RyxWindow(64, 64, "loader") {}
    void TearDown() override
    {
        fake_version = hidden_function = nullptr;
        // Put every pointer back as ryx_init loaded it.
        if (ryx) {
            EXPECT_TRUE(gladLoadGLLoader(loader));
        }
        RyxWindow::TearDown();
    }
};

} // namespace

TEST_F(Loader, LoadsTheCurrentContext)
{
    EXPECT_NE(gladLoadGLLoader(loader), 0);
    EXPECT_TRUE(GLVersion.major > 3 || (GLVersion.major == 3 && GLVersion.minor >= 3));
    EXPECT_TRUE(GLAD_GL_VERSION_3_3);
    // One entry point from each end of the range.
    EXPECT_NE(glad_glCullFace, nullptr);
    EXPECT_NE(glad_glVertexAttribP4uiv, nullptr);
}

TEST_F(Loader, FailsForAMissingCoreEntryPoint)
{
    const char* const names[] = {"glCullFace", "glVertexAttribIPointer", "glVertexAttribP4uiv"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        hidden_function = name;
        EXPECT_EQ(gladLoadGLLoader(loader), 0);
    }
}

TEST_F(Loader, FailsForAContextOlderThan33OrNotDesktop)
{
    const struct {
        const char* version;
        bool loads;
    } cases[] = {
        {"3.3.0 Mesa 22.3.6", true},
        {"4.5 (Core Profile) Mesa 22.3.6", true},
        {"10.0", true},
        {"3.2.0 Mesa", false},
        {"2.1 Mesa", false},
        {"OpenGL ES 3.2 Mesa", false},
        {"", false},
        {"garbage", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        fake_version = c.version;
        EXPECT_EQ(gladLoadGLLoader(loader) != 0, c.loads);
    }
}

TEST(LoaderWithoutContext, NullLoaderFails)
{
    EXPECT_EQ(gladLoadGLLoader(nullptr), 0);
}
