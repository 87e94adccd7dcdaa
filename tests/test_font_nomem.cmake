# Every allocation of the library goes through the test's wrappers, so that a test can make the
# n-th one fail and watch the error path.
target_link_options(test_font_nomem PRIVATE
    -Wl,--wrap=malloc -Wl,--wrap=calloc -Wl,--wrap=realloc)
