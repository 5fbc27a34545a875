// Removing links from the middle of the list: the order of the others, their indexes, and
// where a position of the batches lands afterwards.
#include "model/LinkRemoval.h"

#include <gtest/gtest.h>

#include <string>

namespace {

CLinkArray Links(int n) {
    CLinkArray links;
    for (int i = 0; i < n; ++i) {
        links.push_back(std::make_unique<CLink>("http://h/" + std::to_string(i), 0, 0, "local"));
        links.back()->m_iListID = i;
    }
    return links;
}

std::string Names(const CLinkArray& links) {
    std::string names;
    for (const auto& link : links) {
        names += link->GetFileName() + (link->m_iListID == &link - links.data() ? "" : "!") + " ";
    }
    return names;
}

TEST(LinkRemoval, KeepsTheOrderAndRenumbers) {
    const struct {
        const char* name;
        CRemovedLinks removed;
        const char* left;
    } cases[] = {
        {"none", {}, "0 1 2 3 4 5 "},
        {"the first", {0}, "1 2 3 4 5 "},
        {"one in the middle", {3}, "0 1 2 4 5 "},
        {"the last", {5}, "0 1 2 3 4 "},
        {"runs and single ones", {0, 1, 3, 5}, "2 4 "},
        {"all", {0, 1, 2, 3, 4, 5}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLinkArray links = Links(6);
        ASSERT_TRUE(RemoveLinksAt(links, c.removed));
        EXPECT_EQ(Names(links), c.left);
    }
    // Not ascending, twice the same, or past the end: nothing happens.
    for (const CRemovedLinks& bad : {CRemovedLinks{2, 1}, CRemovedLinks{1, 1}, CRemovedLinks{6}}) {
        CLinkArray links = Links(6);
        EXPECT_FALSE(RemoveLinksAt(links, bad));
        EXPECT_EQ(Names(links), "0 1 2 3 4 5 ");
    }
}

TEST(LinkRemoval, PositionsMoveDownByTheRemovedBelowThem) {
    const CRemovedLinks removed = {1, 2, 5};
    // position -> position after (a removed one lands on the next that stayed)
    const std::pair<int, int> cases[] = {{-1, -1}, {0, 0}, {1, 1}, {2, 1}, {3, 1},
                                         {4, 2},   {5, 3}, {6, 3}, {7, 4}};
    for (const auto& [before, after] : cases) {
        EXPECT_EQ(PositionAfterRemoval(before, removed), after) << before;
    }
    EXPECT_TRUE(WasRemoved(2, removed));
    EXPECT_FALSE(WasRemoved(3, removed));
    EXPECT_FALSE(WasRemoved(-1, removed));
}

}  // namespace
