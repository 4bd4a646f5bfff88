/*
 * Checks the rule that decides which of two drawn things lies underneath: the layer first, then
 * the order within it, then depth, with the larger z underneath. Equal keys compare false both
 * ways, which lets a stable sort keep them in the order they were submitted.
 */
#include "platform/draw/Canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using engine::DrawOrder;
using engine::IsDrawnBefore;

TEST(DrawOrder, LayerThenOrderThenFartherDepthFirst)
{
    const struct
    {
        const char* name;
        DrawOrder under;
        DrawOrder over;
    } cases[] = {
        {"lower layer is under a higher one whatever its order", {0, 500, 0.f}, {1, -500, 0.f}},
        {"lower order in the same layer is under", {1, 228, 0.f}, {1, 478, 0.f}},
        {"same order: farther back (larger z) is under", {1, 300, -2.3f}, {1, 300, -4.7f}},
    };
    // Each pair is compared both ways round, so a rule that answered true too freely would fail.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(IsDrawnBefore(c.under, c.over));
        EXPECT_FALSE(IsDrawnBefore(c.over, c.under));
    }
    // Sorting needs a strict ordering, in which nothing comes before itself.
    const DrawOrder same{2, 7, 1.f};
    EXPECT_FALSE(IsDrawnBefore(same, same));
}

TEST(DrawOrder, StableSortKeepsSubmissionOrderForTies)
{
    struct Item
    {
        DrawOrder order;
        int submitted;
    };
    std::vector<Item> items = {
        {{1, 300, -3.f}, 0}, {{0, 0, 0.f}, 1}, {{1, 300, -3.f}, 2}, {{1, 250, -2.5f}, 3}, {{1, 300, -2.f}, 4},
    };
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return IsDrawnBefore(a.order, b.order); });
    std::vector<int> drawn;
    for (const Item& item : items)
        drawn.push_back(item.submitted);
    // Item 1 is in the lowest layer and 3 has the lowest order in layer 1. Among the three at
    // order 300, item 4 is farthest back at z -2; 0 and 2 tie and stay as submitted.
    EXPECT_EQ(drawn, (std::vector<int>{1, 3, 4, 0, 2}));
}
