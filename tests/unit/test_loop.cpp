// The frame loop: the order of a frame's steps, the loop hooks, closing, and what a frame does
// with a minimised window or a broken image list. GL calls are recorded through the loader's
// pointers, GLFW's swap, poll, clock and window size through the linker (test_loop.cmake).
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"
#include "ryx_test_frame.h"
#include "ryx_test_window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

std::vector<std::string> trace;
GLuint main_program = 0;           // the frame's projection goes to this one; see record_matrix
std::deque<double> scripted_times; // glfwGetTime answers, while any are left
int size_asks = 0;                 // calls of glfwGetWindowSize
std::vector<std::vector<float>> depths_per_draw; // the z of each quad, per draw call

} // namespace

extern "C" {
void __real_glfwSwapBuffers(GLFWwindow* window);
void __real_glfwPollEvents(void);
double __real_glfwGetTime(void);
void __real_glfwGetWindowSize(GLFWwindow* window, int* width, int* height);

void __wrap_glfwSwapBuffers(GLFWwindow* window)
{
    trace.push_back("swap");
    __real_glfwSwapBuffers(window);
}
void __wrap_glfwPollEvents(void)
{
    trace.push_back("poll");
    __real_glfwPollEvents();
}
double __wrap_glfwGetTime(void)
{
    if (scripted_times.empty())
        return __real_glfwGetTime();
    const double now = scripted_times.front();
    scripted_times.pop_front();
    return now;
}
void __wrap_glfwGetWindowSize(GLFWwindow* window, int* width, int* height)
{
    size_asks++;
    __real_glfwGetWindowSize(window, width, height);
}
}

namespace
{

PFNGLBUFFERDATAPROC real_buffer_data = nullptr;
PFNGLDRAWARRAYSPROC real_draw_arrays = nullptr;

void APIENTRY record_clear_colour(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    char text[128];
    std::snprintf(text, sizeof(text), "clear colour %g %g %g %g", r, g, b, a);
    trace.emplace_back(text);
}
void APIENTRY record_clear(GLbitfield mask)
{
    // The loop clears colour; a scene that tests depth clears depth itself.
    if (mask == GL_COLOR_BUFFER_BIT)
        trace.emplace_back("clear");
    else if (mask == GL_DEPTH_BUFFER_BIT)
        trace.emplace_back("clear depth");
    else
        trace.push_back("clear mask " + std::to_string(mask));
}
void APIENTRY record_matrix(GLint, GLsizei, GLboolean, const GLfloat*)
{
    // A batch drawn by the one-sampler program brings that program's copy of the projection up
    // to date; only the frame's own upload, into the main program, is a step of the frame.
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    if (static_cast<GLuint>(current) != main_program)
        return;
    trace.emplace_back("matrix");
}
void APIENTRY record_storage(GLenum, GLint, GLint, GLsizei width, GLsizei height, GLint, GLenum,
                             GLenum, const void*)
{
    trace.push_back("storage " + std::to_string(width) + "x" + std::to_string(height));
}
void APIENTRY record_upload(GLenum, GLint, GLint x, GLint y, GLsizei width, GLsizei height, GLenum,
                            GLenum, const void*)
{
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    trace.push_back("upload " + std::to_string(width) + "x" + std::to_string(height));
}
void APIENTRY record_buffer_data(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    const auto* vertices = static_cast<const ryx_vertex_t*>(data);
    std::vector<float> depths;
    for (size_t quad = 0; quad < static_cast<size_t>(size) / sizeof(ryx_vertex_t) / 6; quad++)
        depths.push_back(vertices[quad * 6].z);
    depths_per_draw.push_back(depths);
    real_buffer_data(target, size, data, usage);
}
void APIENTRY record_draw(GLenum mode, GLint first, GLsizei count)
{
    trace.push_back("draw " + std::to_string(count));
    real_draw_arrays(mode, first, count);
}

void trace_hook(void* name)
{
    trace.push_back(std::string("hook ") + static_cast<const char*>(name));
}

void closing_hook(void* ryx)
{
    trace.emplace_back("hook close");
    ryx_close_window(static_cast<ryx_t*>(ryx));
}

class Loop : public RyxWindow
{
  protected:
    // The traces name each image's own storage and uploads.
    Loop() : RyxWindow(64, 48, "loop") { own_textures = true; }
    void SetUp() override
    {
        RyxWindow::SetUp();
        if (HasFatalFailure())
            return;
        main_program = ryx_ctx(ryx)->batch.program;
        ryx_errno = RYX_OK;
        trace.clear();
        scripted_times.clear();
        size_asks = 0;
        depths_per_draw.clear();
        recording = std::make_unique<recorders>();
        real_buffer_data = recording->data.original();
        real_draw_arrays = recording->draw.original();
    }
    void TearDown() override
    {
        recording.reset();
        RyxWindow::TearDown();
    }
    ryx_image_t* placed_image(uint32_t size)
    {
        ryx_image_t* img = ryx_new_image(ryx, size, size);
        EXPECT_NE(img, nullptr);
        EXPECT_GE(ryx_image_to_window(ryx, img, 0, 0), 0);
        return img;
    }

    struct recorders {
        ryx_test_swap<PFNGLCLEARCOLORPROC> clear_colour{glad_glClearColor, record_clear_colour};
        ryx_test_swap<PFNGLCLEARPROC> clear{glad_glClear, record_clear};
        ryx_test_swap<PFNGLUNIFORMMATRIX4FVPROC> matrix{glad_glUniformMatrix4fv, record_matrix};
        ryx_test_swap<PFNGLTEXIMAGE2DPROC> storage{glad_glTexImage2D, record_storage};
        ryx_test_swap<PFNGLTEXSUBIMAGE2DPROC> upload{glad_glTexSubImage2D, record_upload};
        ryx_test_swap<PFNGLBUFFERDATAPROC> data{glad_glBufferData, record_buffer_data};
        ryx_test_swap<PFNGLDRAWARRAYSPROC> draw{glad_glDrawArrays, record_draw};
    };
    std::unique_ptr<recorders> recording;
};

TEST_F(Loop, FrameRunsItsStepsInOrder)
{
    placed_image(2);
    placed_image(3);
    ryx_loop_hook(ryx, trace_hook, const_cast<char*>("a"));
    ryx_loop_hook(ryx, closing_hook, ryx);
    ryx_loop(ryx);
    // Storage when the images are made; each frame sends them in the order the queue first
    // shows them, then the batch: two textures in two runs, a draw for each; swap, then the poll.
    EXPECT_EQ(trace,
              (std::vector<std::string>{"storage 2x2", "storage 3x3", "clear colour 0.2 0.2 0.2 1",
                                        "clear", "matrix", "hook a", "hook close", "upload 2x2",
                                        "upload 3x3", "draw 6", "draw 6", "swap", "poll"}));
}

TEST_F(Loop, CloseFromTheFirstHookSkipsTheOthersButFinishesTheFrame)
{
    placed_image(2);
    ryx_loop_hook(ryx, closing_hook, ryx);
    ryx_loop_hook(ryx, trace_hook, const_cast<char*>("second"));
    ryx_loop_hook(ryx, trace_hook, const_cast<char*>("third"));
    trace.clear();
    ryx_loop(ryx);
    EXPECT_EQ(trace,
              (std::vector<std::string>{"clear colour 0.2 0.2 0.2 1", "clear", "matrix",
                                        "hook close", "upload 2x2", "draw 6", "swap", "poll"}));
    // Closed stays closed: the next call returns before any frame.
    trace.clear();
    ryx_loop(ryx);
    EXPECT_TRUE(trace.empty());
}

TEST_F(Loop, HookAddedByTheLastHookRunsInTheSameFrame)
{
    static ryx_t* handle = nullptr;
    handle = ryx;
    ryx_loop_hook(
        ryx,
        [](void*) {
            trace.emplace_back("hook adder");
            static bool added = false;
            if (!added)
                added = ryx_loop_hook(handle, closing_hook, handle);
        },
        nullptr);
    ryx_loop(ryx);
    EXPECT_EQ(trace, (std::vector<std::string>{"clear colour 0.2 0.2 0.2 1", "clear", "matrix",
                                               "hook adder", "hook close", "swap", "poll"}));
}

TEST_F(Loop, DepthChangedInAHookIsSortedBeforeThatFramesDraw)
{
    ryx_image_t* first = placed_image(2); // depth 0
    placed_image(2);                      // depth 1
    static int frame = 0;
    static ryx_image_t* moved = nullptr;
    frame = 0;
    moved = first;
    ryx_loop_hook(
        ryx,
        [](void* ryx) {
            if (++frame == 2) {
                ryx_set_instance_depth(&moved->instances[0], 5);
                ryx_close_window(static_cast<ryx_t*>(ryx));
            }
        },
        ryx);
    ryx_loop(ryx);
    EXPECT_EQ(depths_per_draw, (std::vector<std::vector<float>>{{0, 1}, {1, 5}}));
}

TEST_F(Loop, MinimisedWindowKeepsTheMatrixButRunsTheRest)
{
    // Three frames at 64 x 48, 1 x 1 and 0 x 0, then one at 2 x 1: only both sides at most 1
    // skip the projection. The sizes arrive as GLFW gives them, through the window's size
    // callback during a frame's poll (called here from the hook, which comes after the frame's
    // projection); the loop never asks for the size itself.
    static GLFWwindowsizefun deliver = nullptr;
    auto* window = static_cast<GLFWwindow*>(ryx->window);
    deliver = glfwSetWindowSizeCallback(window, nullptr);
    glfwSetWindowSizeCallback(window, deliver);
    ASSERT_NE(deliver, nullptr);
    placed_image(2);
    static int frames = 0;
    frames = 0;
    ryx_loop_hook(
        ryx,
        [](void* ryx) {
            trace.emplace_back("hook");
            static const int sizes[][2] = {{1, 1}, {0, 0}, {2, 1}};
            auto* handle = static_cast<ryx_t*>(ryx);
            if (frames < 3)
                deliver(static_cast<GLFWwindow*>(handle->window), sizes[frames][0],
                        sizes[frames][1]);
            if (++frames == 4)
                ryx_close_window(handle);
        },
        ryx);
    size_asks = 0;
    ryx_loop(ryx);
    EXPECT_EQ(size_asks, 0);
    std::vector<std::string> expected = {"storage 2x2"}; // once, not per frame
    for (bool matrix : {true, false, false, true}) {
        expected.insert(expected.end(), {"clear colour 0.2 0.2 0.2 1", "clear"});
        if (matrix)
            expected.emplace_back("matrix");
        expected.insert(expected.end(), {"hook", "upload 2x2", "draw 6", "swap", "poll"});
    }
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(ryx->width, 2);
    EXPECT_EQ(ryx->height, 1);
}

TEST_F(Loop, DeltaTimeIsTheTimeBetweenFrameStarts)
{
    // The first frame of a call counts from 0, the time GLFW started.
    scripted_times = {10.0, 10.25, 10.75};
    static std::vector<double> deltas;
    deltas.clear();
    ryx_loop_hook(
        ryx,
        [](void* param) {
            auto* ryx = static_cast<ryx_t*>(param);
            deltas.push_back(ryx->delta_time);
            if (deltas.size() == 3)
                ryx_close_window(ryx);
        },
        ryx);
    ryx_loop(ryx);
    EXPECT_EQ(deltas, (std::vector<double>{10.0, 0.25, 0.5}));
}

TEST_F(Loop, NullImageInTheListStopsUploadAndDrawingForThatFrame)
{
    placed_image(2);
    ryx_list_t* broken = ryx_lstnew(nullptr);
    ryx_lstadd_front(&ryx_ctx(ryx)->scene.image_list, broken);
    ryx_loop_hook(ryx, closing_hook, ryx);
    trace.clear();
    ryx_loop(ryx);
    EXPECT_EQ(ryx_errno, RYX_EIMAGE);
    EXPECT_EQ(trace, (std::vector<std::string>{"clear colour 0.2 0.2 0.2 1", "clear", "matrix",
                                               "hook close", "swap", "poll"}));
    ryx_lstremove(&ryx_ctx(ryx)->scene.image_list, nullptr, ryx_equal_image);
    std::free(broken);
}

} // namespace
