// The removal of links in one pass, and the positions after it.
#include "model/LinkRemoval.h"

#include <algorithm>

// Closes the gaps of a removal in place and tells where an old index went. The indexes are checked
// before a link moves, and the two lookups search by halves, so they need the same ascending
// order.
bool IsRemovalOf(const CRemovedLinks& removed, std::size_t count) {
    for (std::size_t i = 0; i < removed.size(); ++i) {
        if (removed[i] >= count || (i > 0 && removed[i] <= removed[i - 1])) return false;
    }
    return true;
}

bool RemoveLinksAt(CLinkArray& links, const CRemovedLinks& removed) {
    if (!IsRemovalOf(removed, links.size())) return false;
    if (removed.empty()) return true;
    std::size_t out = removed.front();
    std::size_t next = 0;  // the next entry of `removed` to meet
    for (std::size_t in = out; in < links.size(); ++in) {
        if (next < removed.size() && removed[next] == in) {
            ++next;
            links[in].reset();
            continue;
        }
        // Numbered before the move, which leaves links[in] null.
        links[in]->m_iListID = static_cast<int>(out);
        if (out != in) links[out] = std::move(links[in]);
        ++out;
    }
    links.resize(out);
    return true;
}

int PositionAfterRemoval(int position, const CRemovedLinks& removed) {
    // A negative position would turn into a huge unsigned one and count every entry as below it.
    // With 2 and 5 removed, 6 becomes 4.
    if (position <= 0) return position;
    const auto below =
        std::lower_bound(removed.begin(), removed.end(), static_cast<std::uint32_t>(position)) -
        removed.begin();
    return position - static_cast<int>(below);
}

bool WasRemoved(int index, const CRemovedLinks& removed) {
    return index >= 0 &&
           std::binary_search(removed.begin(), removed.end(), static_cast<std::uint32_t>(index));
}
