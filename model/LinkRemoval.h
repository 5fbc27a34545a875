// Removing links from the middle of the list. A link's m_iListID is its index, and so is
// everything else that names a link by its place (the batches' positions, a request in
// flight): a removal says which indexes went, and each of them learns its new place here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/Link.h"

// The indexes of the links removed, ascending, each once.
using CRemovedLinks = std::vector<std::uint32_t>;

// Removes the links at `removed` (ascending, each below links.size()) in one pass over the
// list, keeping the order of the others, and gives each link after the first removed one its
// new index as m_iListID. Returns false, changing nothing, when `removed` is not ascending or
// names an index past the end.
bool RemoveLinksAt(CLinkArray& links, const CRemovedLinks& removed);

// Whether the indexes are ascending, unique and below `count`.
bool IsRemovalOf(const CRemovedLinks& removed, std::size_t count);

// Where a position in the list (an index, or the list's end) is after the removal: moved down
// by the removed indexes below it. A removed index itself becomes the place of the next link
// that stayed.
int PositionAfterRemoval(int position, const CRemovedLinks& removed);

// True when the index was among the removed.
bool WasRemoved(int index, const CRemovedLinks& removed);
