# Allocation failures: the test links its own malloc, calloc, realloc and free in front of the
# library's references to them (the GL driver and GLFW keep the real ones), then fails the n-th.
target_link_options(test_images_oom PRIVATE -Wl,--wrap=malloc -Wl,--wrap=calloc
                    -Wl,--wrap=realloc -Wl,--wrap=free)
