// ryx_compare.cpp - the comparators with which the library finds its nodes again.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

bool ryx_equal_image(void* content, void* value)
{
    return content == value;
}

bool ryx_equal_inst(void* content, void* value)
{
    return static_cast<ryx_draw_item_t*>(content)->image == value;
}
