// ryx_renderqueue.cpp - the render queue's sort: ascending depth, in place, without allocating.
#include "RYXQ7/RYXQ7.h"
#include "frame/ryx_frame.h"
#include "ryx_internal.h"

static int32_t ryx_entry_depth(const ryx_list_t* node)
{
    const auto* item = static_cast<const ryx_draw_item_t*>(node->content);
    return item->image->instances[item->instance].z;
}

// Merges two sorted runs, next links only. `earlier` came before `later` in the queue, so on equal
// depths the entry of `later` goes first: that is what keeps ties reversed across merges.
static ryx_list_t* ryx_merge_runs(ryx_list_t* earlier, ryx_list_t* later)
{
    ryx_list_t* head = nullptr;
    ryx_list_t** tail = &head;
    // Each depth costs four dependent loads; the heads' depths are read once per step.
    int32_t earlier_depth = ryx_entry_depth(earlier);
    int32_t later_depth = ryx_entry_depth(later);
    for (;;) {
        if (earlier_depth < later_depth) {
            *tail = earlier;
            tail = &earlier->next;
            earlier = earlier->next;
            if (!earlier) {
                *tail = later;
                return head;
            }
            earlier_depth = ryx_entry_depth(earlier);
        } else {
            *tail = later;
            tail = &later->next;
            later = later->next;
            if (!later) {
                *tail = earlier;
                return head;
            }
            later_depth = ryx_entry_depth(later);
        }
    }
}

// Detaches the run that starts at *rest and advances *rest past it. A strictly ascending run is
// kept as it is (it has no ties); a non-ascending run is reversed, which puts its ties in reverse.
static ryx_list_t* ryx_take_run(ryx_list_t** rest)
{
    ryx_list_t* run = *rest;
    ryx_list_t* next = run->next;
    int32_t depth = ryx_entry_depth(run);
    if (next && ryx_entry_depth(next) > depth) {
        ryx_list_t* last = run;
        while (next && ryx_entry_depth(next) > depth) {
            depth = ryx_entry_depth(next);
            last = next;
            next = next->next;
        }
        last->next = nullptr;
        *rest = next;
        return run;
    }
    run->next = nullptr;
    while (next && ryx_entry_depth(next) <= depth) {
        depth = ryx_entry_depth(next);
        ryx_list_t* after = next->next;
        next->next = run;
        run = next;
        next = after;
    }
    *rest = next;
    return run;
}

// Ascending depth, every run of equal depths reversed: exactly the order of the insertion sort
// that puts each entry before the first equal-or-deeper one, ties included. That insertion sort
// is quadratic on the usual queue (a sorted one with new entries in front), so this is a natural
// merge sort instead: split into runs, merge neighbours like a binary counter, relink in place.
// Linear on a sorted queue with a few entries out of place, n log n at worst, and no allocation.
void ryx_sort_renderqueue(ryx_list_t** lst)
{
    if (!*lst)
        return;
    // pending[k] holds 2^k runs merged; lower levels hold later parts of the queue, so every
    // merge joins two neighbours, earlier one first. 64 levels outlast any list in memory.
    ryx_list_t* pending[64] = {};
    ryx_list_t* rest = *lst;
    while (rest) {
        ryx_list_t* run = ryx_take_run(&rest);
        size_t level = 0;
        for (; pending[level]; level++) {
            run = ryx_merge_runs(pending[level], run);
            pending[level] = nullptr;
        }
        pending[level] = run;
    }
    ryx_list_t* sorted = nullptr;
    for (ryx_list_t* part : pending) {
        if (part)
            sorted = sorted ? ryx_merge_runs(part, sorted) : part;
    }

    ryx_list_t* prev = nullptr;
    for (ryx_list_t* node = sorted; node; node = node->next) {
        node->prev = prev;
        prev = node;
    }
    *lst = sorted;
}
