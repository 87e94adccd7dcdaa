# The frame loop's test sees the GLFW calls the library makes (swap, poll, time, window size)
# through the linker's --wrap, which reroutes the static library's references to them.
target_link_options(test_loop PRIVATE -Wl,--wrap=glfwSwapBuffers -Wl,--wrap=glfwPollEvents
                    -Wl,--wrap=glfwGetTime -Wl,--wrap=glfwGetWindowSize)
