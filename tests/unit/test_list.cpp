// The doubly linked list, its comparators and ryx_freen.
#include "RYXQ7/RYXQ7.h"
#include "ryx_internal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{

// Integers as contents, so a list reads as {1, 2, 3}.
int values[8] = {0, 1, 2, 3, 4, 5, 6, 7};

// Each number is used as an index into values, so it must lie between 0 and 7; because every slot
// holds its own index, {1, 2, 3} also reads back as 1, 2, 3. Nodes point into that static array,
// so whoever clears the list must free the nodes but not their contents. An empty argument gives a
// null list.
ryx_list_t* make_list(std::initializer_list<int> contents)
{
    ryx_list_t* lst = nullptr;
    for (int c : contents)
        ryx_lstadd_back(&lst, ryx_lstnew(&values[c]));
    return lst;
}

// Reads the list forwards and checks every back link on the way.
std::vector<int> read_list(ryx_list_t* lst)
{
    std::vector<int> out;
    // Starting at null means the head is checked too: its back link must be null.
    const ryx_list_t* prev = nullptr;
    for (ryx_list_t* node = lst; node; node = node->next) {
        // EXPECT lets the walk go on after a bad link, and out.size() is still this node's index
        // because its value is pushed afterwards.
        EXPECT_EQ(node->prev, prev) << "back link of node " << out.size();
        out.push_back(*static_cast<int*>(node->content));
        prev = node;
    }
    return out;
}

// Compares the integers pointed to, not the addresses, so a match does not depend on both pointers
// naming the same slot.
bool equal_int(void* content, void* value)
{
    return *static_cast<int*>(content) == *static_cast<int*>(value);
}

class List : public ::testing::Test
{
  protected:
    // Runs even when an ASSERT leaves a test early, so a list still held in lst is released. The
    // null del leaves the contents alone, which suits nodes pointing into values.
    void TearDown() override { ryx_lstclear(&lst, nullptr); }
    ryx_list_t* lst = nullptr;
};

} // namespace

TEST_F(List, EmptyListHasNoSizeAndNoTail)
{
    EXPECT_EQ(ryx_lstsize(nullptr), 0);
    EXPECT_EQ(ryx_lstlast(nullptr), nullptr);
    ryx_lstclear(&lst, nullptr);
    EXPECT_EQ(lst, nullptr);
}

TEST_F(List, AddBackKeepsOrderAndAddFrontPrepends)
{
    lst = make_list({1, 2, 3});
    EXPECT_EQ(read_list(lst), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ryx_lstsize(lst), 3);
    EXPECT_EQ(*static_cast<int*>(ryx_lstlast(lst)->content), 3);

    ryx_lstadd_front(&lst, ryx_lstnew(&values[0]));
    EXPECT_EQ(read_list(lst), (std::vector<int>{0, 1, 2, 3}));

    // Null arguments are ignored rather than dereferenced.
    ryx_lstadd_back(&lst, nullptr);
    ryx_lstadd_front(&lst, nullptr);
    ryx_lstadd_back(nullptr, lst);
    ryx_lstadd_front(nullptr, lst);
    EXPECT_EQ(read_list(lst), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(List, AddFrontOntoEmptyListGivesOneUnlinkedNode)
{
    ryx_list_t* node = ryx_lstnew(&values[5]);
    ASSERT_NE(node, nullptr);
    // Links left over from an earlier list must not survive.
    node->next = node->prev = node;
    ryx_lstadd_front(&lst, node);
    EXPECT_EQ(lst, node);
    EXPECT_EQ(node->next, nullptr);
    EXPECT_EQ(node->prev, nullptr);
}

TEST_F(List, RemoveUnlinksTheFirstMatchAndReturnsIt)
{
    // Each row gives the list before, the value to remove and the list after. In {1, 2, 1} the
    // result {2, 1} shows that the first match went; losing the last would leave {1, 2}.
    const struct {
        const char* name;
        std::initializer_list<int> before;
        int value;
        bool found;
        std::vector<int> after;
    } cases[] = {
        {"head", {1, 2, 3}, 1, true, {2, 3}},
        {"middle", {1, 2, 3}, 2, true, {1, 3}},
        {"tail", {1, 2, 3}, 3, true, {1, 2}},
        {"only node", {4}, 4, true, {}},
        {"first of two matches", {1, 2, 1}, 1, true, {2, 1}},
        {"no match", {1, 2, 3}, 7, false, {1, 2, 3}},
        {"empty list", {}, 1, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lst = make_list(c.before);
        // Kept so that a failed search can be shown to leave the head pointer itself unchanged,
        // not just the values.
        ryx_list_t* const old_head = lst;
        ryx_list_t* removed = ryx_lstremove(&lst, &values[c.value], equal_int);
        EXPECT_EQ(read_list(lst), c.after);
        ASSERT_EQ(removed != nullptr, c.found);
        if (removed) {
            EXPECT_EQ(*static_cast<int*>(removed->content), c.value);
            // The removed node now belongs to the caller. Only the node is freed, since its
            // content lies in values.
            std::free(removed);
        } else {
            EXPECT_EQ(lst, old_head);
        }
        // lst is shared by all rows, so it is emptied before the next one overwrites it.
        ryx_lstclear(&lst, nullptr);
    }
}

TEST_F(List, RemovedNodeKeepsItsOldLinks)
{
    lst = make_list({1, 2, 3});
    ryx_list_t* first = lst;
    ryx_list_t* middle = lst->next;
    ryx_list_t* last = middle->next;
    ASSERT_EQ(ryx_lstremove(&lst, &values[2], equal_int), middle);
    // The node is unlinked but still allocated, so its links can be read until the free below.
    EXPECT_EQ(middle->prev, first);
    EXPECT_EQ(middle->next, last);
    std::free(middle);
}

namespace
{
// A del callback receives only the content, so its results and the list it watches have to live
// outside the test.
std::vector<int> deleted;
ryx_list_t** watched;
void record_delete(void* content)
{
    // The head pointer still names this node: a del that walks the list meets no freed node.
    EXPECT_EQ((*watched)->content, content);
    deleted.push_back(*static_cast<int*>(content));
}
} // namespace

TEST_F(List, ClearPassesEachContentToDelOnceHeadFirst)
{
    const struct {
        const char* name;
        void (*del)(void*);
        std::vector<int> expected;
    } cases[] = {
        {"with del", record_delete, {1, 2, 3}},
        {"without del", nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the second row would still hold 1, 2, 3 from the first and fail its empty
        // expectation.
        deleted.clear();
        lst = make_list({1, 2, 3});
        // Must be set before the clear, because record_delete reads the head through it.
        watched = &lst;
        ryx_lstclear(&lst, c.del);
        EXPECT_EQ(lst, nullptr);
        EXPECT_EQ(deleted, c.expected);
    }
}

TEST_F(List, ClearFreesContentsThroughDel)
{
    // Heap contents freed by del: the sanitizer run reports any node or content left behind.
    for (int i = 0; i < 3; i++)
        ryx_lstadd_front(&lst, ryx_lstnew(std::malloc(16)));
    ryx_lstclear(&lst, std::free);
    EXPECT_EQ(lst, nullptr);
}

TEST(Compare, EqualImageComparesPointersAndEqualInstComparesTheItemsImage)
{
    // Only the addresses matter here; the integers behind them are never read as images.
    ryx_image_t* a = reinterpret_cast<ryx_image_t*>(&values[1]);
    ryx_image_t* b = reinterpret_cast<ryx_image_t*>(&values[2]);
    EXPECT_TRUE(ryx_equal_image(a, a));
    EXPECT_FALSE(ryx_equal_image(a, b));

    ryx_draw_item_t item = {a, 5};
    EXPECT_TRUE(ryx_equal_inst(&item, a));
    EXPECT_FALSE(ryx_equal_inst(&item, b));
}

TEST(Compare, RemovingEveryEntryOfAnImageFromTheQueue)
{
    // How an image leaves the render queue: remove until null, other images' entries stay.
    int image_a = 0, image_b = 0;
    auto* a = reinterpret_cast<ryx_image_t*>(&image_a);
    auto* b = reinterpret_cast<ryx_image_t*>(&image_b);
    ryx_draw_item_t items[] = {{a, 0}, {b, 0}, {a, 1}, {b, 1}, {a, 2}};
    ryx_list_t* queue = nullptr;
    for (auto& item : items)
        ryx_lstadd_back(&queue, ryx_lstnew(&item));
    int removed = 0;
    // Each pass unlinks one match, so the loop ends once none is left: items 0, 2 and 4 go, and
    // the head moves on to item 1.
    while (ryx_list_t* node = ryx_lstremove(&queue, a, ryx_equal_inst)) {
        EXPECT_EQ(static_cast<ryx_draw_item_t*>(node->content)->image, a);
        std::free(node);
        removed++;
    }
    EXPECT_EQ(removed, 3);
    ASSERT_EQ(ryx_lstsize(queue), 2);
    // Comparing addresses shows that the very entries of the other image remain, in their first
    // order.
    EXPECT_EQ(static_cast<ryx_draw_item_t*>(queue->content), &items[1]);
    EXPECT_EQ(static_cast<ryx_draw_item_t*>(queue->next->content), &items[3]);
    EXPECT_EQ(queue->prev, nullptr);
    EXPECT_EQ(queue->next->prev, queue);
    ryx_lstclear(&queue, nullptr);
}

TEST(Freen, FreesEveryBlockGivenAndNothingForACountBelowOne)
{
    // Leaks and double frees are the sanitizer run's to report.
    EXPECT_FALSE(ryx_freen(3, std::malloc(8), nullptr, std::malloc(32)));
    // With a count of zero or less there is nothing to free, and the result is still false.
    EXPECT_FALSE(ryx_freen(0));
    EXPECT_FALSE(ryx_freen(-1));
    // A count below one must not reach for its arguments: these are not heap blocks.
    int on_stack = 0;
    EXPECT_FALSE(ryx_freen(0, &on_stack));
    EXPECT_FALSE(ryx_freen(-1, &on_stack, &on_stack));
}
