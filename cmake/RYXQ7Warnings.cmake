# Warnings on every target; errors only where we ask (the test build, CI), never in what users
# build: a newer compiler must not break them.
function(ryxq7_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
                           $<$<BOOL:${RYXQ7_WERROR}>:-Werror>)
endfunction()

if(RYXQ7_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
