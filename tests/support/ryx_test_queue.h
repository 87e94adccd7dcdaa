// ryx_test_queue.h - render queues built without a window, and the plain insertion sort whose
// order ryx_sort_renderqueue has to reproduce. Shared by the sort tests and the benchmarks.
#ifndef RYX_TEST_QUEUE_H
#define RYX_TEST_QUEUE_H

#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

#include <cstdlib>
#include <vector>

static inline int32_t ryx_test_depth(const ryx_list_t* node)
{
    const auto* item = static_cast<const ryx_draw_item_t*>(node->content);
    return item->image->instances[item->instance].z;
}

// The order the queue is defined by: each entry, taken in queue order, goes in front of the
// first sorted entry whose depth is equal or greater. Quadratic, and kept that way on purpose.
static inline void ryx_test_insertion_sort(ryx_list_t** lst)
{
    ryx_list_t* node = *lst;
    if (!node)
        return;
    ryx_list_t* sorted = node;
    node = node->next;
    sorted->next = sorted->prev = nullptr;
    while (node) {
        ryx_list_t* next = node->next;
        node->next = node->prev = nullptr;
        const int32_t key = ryx_test_depth(node);
        if (ryx_test_depth(sorted) >= key) {
            node->next = sorted;
            sorted->prev = node;
            sorted = node;
        } else {
            ryx_list_t* at = sorted;
            while (at->next && ryx_test_depth(at->next) < key)
                at = at->next;
            node->next = at->next;
            if (at->next)
                at->next->prev = node;
            at->next = node;
            node->prev = at;
        }
        node = next;
    }
    *lst = sorted;
}

// One image whose instance i has depth depths[i], and one queue entry per instance, allocated in
// index order the way ryx_image_to_window allocates them (draw item, then node). The sort only
// reads image->instances[index].z, so no window and no texture are needed.
class ryx_test_queue
{
  public:
    explicit ryx_test_queue(const std::vector<int32_t>& depths)
    {
        image_ = static_cast<ryx_image_t*>(std::calloc(1, sizeof(ryx_image_t)));
        image_->instances =
            static_cast<ryx_instance_t*>(std::calloc(depths.size() + 1, sizeof(ryx_instance_t)));
        for (size_t i = 0; i < depths.size(); i++) {
            image_->instances[i] = ryx_instance_t{0, 0, depths[i], true};
            auto* item = static_cast<ryx_draw_item_t*>(std::calloc(1, sizeof(ryx_draw_item_t)));
            item->image = image_;
            item->instance = static_cast<int32_t>(i);
            nodes_.push_back(ryx_lstnew(item));
        }
        std::vector<size_t> order(depths.size());
        for (size_t i = 0; i < order.size(); i++)
            order[i] = i;
        link(order);
    }
    ~ryx_test_queue()
    {
        for (ryx_list_t* node : nodes_)
            ryx_freen(2, node->content, node);
        ryx_freen(2, image_->instances, image_);
    }
    ryx_test_queue(const ryx_test_queue&) = delete;
    ryx_test_queue& operator=(const ryx_test_queue&) = delete;

    // Chains the entries in the given order of their indices, both directions.
    void link(const std::vector<size_t>& order)
    {
        head = nullptr;
        ryx_list_t* prev = nullptr;
        for (size_t index : order) {
            ryx_list_t* node = nodes_[index];
            node->prev = prev;
            node->next = nullptr;
            if (prev)
                prev->next = node;
            else
                head = node;
            prev = node;
        }
    }

    // The instance indices in queue order: the identity of each entry, ties told apart.
    std::vector<int32_t> indices() const
    {
        std::vector<int32_t> out;
        for (const ryx_list_t* node = head; node; node = node->next)
            out.push_back(static_cast<const ryx_draw_item_t*>(node->content)->instance);
        return out;
    }

    // True when every prev link mirrors a next link and the head has none.
    bool links_consistent() const
    {
        const ryx_list_t* prev = nullptr;
        for (const ryx_list_t* node = head; node; node = node->next) {
            if (node->prev != prev)
                return false;
            prev = node;
        }
        return true;
    }

    ryx_list_t* head = nullptr;

  private:
    ryx_image_t* image_ = nullptr;
    std::vector<ryx_list_t*> nodes_;
};

#endif // RYX_TEST_QUEUE_H
