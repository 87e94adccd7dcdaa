// ryx_list.cpp - the doubly linked list of untyped nodes behind loop hooks, images and the
// render queue, and the comparators with which the library finds its nodes again.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

int32_t ryx_lstsize(ryx_list_t* lst)
{
    int32_t size = 0;
    for (; lst; lst = lst->next)
        size++;
    return size;
}

void ryx_lstclear(ryx_list_t** lst, void (*del)(void*))
{
    // *lst always points at the part not yet freed, so a del that looks at the list sees no
    // freed node.
    while (*lst) {
        ryx_list_t* next = (*lst)->next;
        if (del)
            del((*lst)->content);
        std::free(*lst);
        *lst = next;
    }
}

ryx_list_t* ryx_lstnew(void* content)
{
    auto* node = static_cast<ryx_list_t*>(std::malloc(sizeof(ryx_list_t)));
    if (!node)
        return nullptr;
    node->content = content;
    node->next = nullptr;
    node->prev = nullptr;
    return node;
}

ryx_list_t* ryx_lstlast(ryx_list_t* lst)
{
    if (!lst)
        return nullptr;
    while (lst->next)
        lst = lst->next;
    return lst;
}

void ryx_lstadd_back(ryx_list_t** lst, ryx_list_t* new_node)
{
    if (!lst || !new_node)
        return;
    if (!*lst) {
        *lst = new_node;
        return;
    }
    ryx_list_t* last = ryx_lstlast(*lst);
    new_node->prev = last;
    last->next = new_node;
}

void ryx_lstadd_front(ryx_list_t** lst, ryx_list_t* new_node)
{
    if (!lst || !new_node)
        return;
    if (*lst)
        (*lst)->prev = new_node;
    new_node->next = *lst;
    new_node->prev = nullptr;
    *lst = new_node;
}

ryx_list_t* ryx_lstremove(ryx_list_t** lst, void* value, ryx_compare_func comp)
{
    for (ryx_list_t* node = *lst; node; node = node->next) {
        if (!comp(node->content, value))
            continue;
        if (node == *lst)
            *lst = node->next;
        if (node->next)
            node->next->prev = node->prev;
        if (node->prev)
            node->prev->next = node->next;
        return node;
    }
    return nullptr;
}

// Nodes a block holds, the first of them being its link to the next block.
constexpr size_t RYX_POOL_BLOCK = 64;

ryx_list_t* ryx_pool_node(ryx_node_pool_t* pool, void* content)
{
    if (!pool->spare) {
        auto* block = static_cast<ryx_list_t*>(std::malloc(RYX_POOL_BLOCK * sizeof(ryx_list_t)));
        if (!block)
            return nullptr;
        block->next = pool->blocks;
        pool->blocks = block;
        // Handed out in address order: a list built by adding at its front then walks them
        // backwards, which the prefetchers follow as well.
        for (size_t i = RYX_POOL_BLOCK - 1; i >= 1; i--) {
            block[i].next = pool->spare;
            pool->spare = &block[i];
        }
    }
    ryx_list_t* node = pool->spare;
    pool->spare = node->next;
    pool->live++;
    node->content = content;
    node->next = nullptr;
    node->prev = nullptr;
    return node;
}

void ryx_pool_release(ryx_node_pool_t* pool, ryx_list_t* node)
{
    node->next = pool->spare;
    pool->spare = node;
    if (--pool->live > 0)
        return;
    while (ryx_list_t* block = pool->blocks) {
        pool->blocks = block->next;
        std::free(block);
    }
    pool->spare = nullptr;
}

bool ryx_equal_image(void* content, void* value)
{
    return content == value;
}

bool ryx_equal_inst(void* content, void* value)
{
    return static_cast<ryx_draw_item_t*>(content)->image == value;
}
