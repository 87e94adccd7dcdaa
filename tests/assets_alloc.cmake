# The allocation-failure test replaces malloc, calloc and realloc for every object it links,
# the library's included, so that it can make any one of them fail.
if(TARGET test_assets_alloc)
    target_link_options(test_assets_alloc PRIVATE
        -Wl,--wrap=malloc -Wl,--wrap=calloc -Wl,--wrap=realloc)
endif()
