// The render-queue sort: the exact order of the insertion sort it replaces, ties included.
// No window: the sort reads only the depths the entries refer to.
#include "RYXQ7/RYXQ7.h"
#include "frame/ryx_frame.h"
#include "ryx_internal.h"
#include "ryx_test_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace
{

std::vector<int32_t> sorted_indices(const std::vector<int32_t>& depths, void (*sort)(ryx_list_t**))
{
    ryx_test_queue queue(depths);
    sort(&queue.head);
    EXPECT_TRUE(queue.links_consistent());
    return queue.indices();
}

TEST(SortRenderqueue, ExampleAndItsResortReverseTheTie)
{
    // Depths 5, 3, 5', 1 in queue order (entries 0 to 3) sort to 1, 3, 5', 5; sorting that
    // again swaps the two fives back.
    ryx_test_queue queue({5, 3, 5, 1});
    ryx_sort_renderqueue(&queue.head);
    EXPECT_EQ(queue.indices(), (std::vector<int32_t>{3, 1, 2, 0}));
    EXPECT_TRUE(queue.links_consistent());
    ryx_sort_renderqueue(&queue.head);
    EXPECT_EQ(queue.indices(), (std::vector<int32_t>{3, 1, 0, 2}));
    EXPECT_TRUE(queue.links_consistent());
}

TEST(SortRenderqueue, EmptyAndSingleQueuesStayAsTheyAre)
{
    ryx_list_t* empty = nullptr;
    ryx_sort_renderqueue(&empty);
    EXPECT_EQ(empty, nullptr);
    ryx_test_queue one({42});
    ryx_list_t* node = one.head;
    ryx_sort_renderqueue(&one.head);
    EXPECT_EQ(one.head, node);
    EXPECT_EQ(node->next, nullptr);
    EXPECT_EQ(node->prev, nullptr);
}

// Many random queues, most of them full of ties, sorted both ways and then sorted again (a
// sorted queue with reversed ties is the input of every later frame). Depths span the whole
// signed range now and then, so an unsigned or narrowed compare shows too.
TEST(SortRenderqueue, MatchesTheInsertionSortOnRandomQueues)
{
    std::mt19937 rng(20240607);
    for (int trial = 0; trial < 3000; trial++) {
        const size_t size = trial % 50 == 0 ? rng() % 2000 : rng() % 70;
        const int32_t spread = trial % 3 == 0 ? 2 : trial % 3 == 1 ? 16 : INT32_MAX;
        std::uniform_int_distribution<int32_t> depth(spread == INT32_MAX ? INT32_MIN : -spread,
                                                     spread);
        std::vector<int32_t> depths(size);
        for (int32_t& d : depths)
            d = depth(rng);
        SCOPED_TRACE(testing::Message() << "trial " << trial << ", " << size << " entries");

        ryx_test_queue ours(depths);
        ryx_test_queue reference(depths);
        for (int pass = 0; pass < 2; pass++) {
            ryx_sort_renderqueue(&ours.head);
            ryx_test_insertion_sort(&reference.head);
            ASSERT_EQ(ours.indices(), reference.indices()) << "pass " << pass;
            ASSERT_TRUE(ours.links_consistent());
        }
    }
}

// The shapes a frame loop meets: sorted with new entries in front, sorted with one depth changed,
// all in descending order (the first sort after adding), and long runs of one depth.
TEST(SortRenderqueue, MatchesTheInsertionSortOnTypicalQueues)
{
    const int n = 500;
    std::vector<std::vector<int32_t>> shapes;
    std::vector<int32_t> depths;
    for (int i = 0; i < n; i++)
        depths.push_back(i);
    for (int extra = 1; extra <= 3; extra++) {
        std::vector<int32_t> queue;
        for (int i = 0; i < extra; i++)
            queue.push_back(n + extra - 1 - i);
        queue.insert(queue.end(), depths.begin(), depths.end());
        shapes.push_back(queue);
    }
    std::vector<int32_t> changed = depths;
    changed[n / 2] = n / 3;
    shapes.push_back(changed);
    shapes.push_back(std::vector<int32_t>(depths.rbegin(), depths.rend()));
    std::vector<int32_t> plateaus;
    for (int i = 0; i < n; i++)
        plateaus.push_back(i / 100 % 2 ? 7 : i / 100);
    shapes.push_back(plateaus);

    for (size_t s = 0; s < shapes.size(); s++) {
        SCOPED_TRACE(testing::Message() << "shape " << s);
        EXPECT_EQ(sorted_indices(shapes[s], ryx_sort_renderqueue),
                  sorted_indices(shapes[s], ryx_test_insertion_sort));
    }
}

} // namespace
