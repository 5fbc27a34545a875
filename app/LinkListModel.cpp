// Cells, headings and change reports of the link list; the index of the rows that a filter
// or a sort shows, and how it follows appended, changed and removed links.
#include "app/LinkListModel.h"

#include <algorithm>

#include "app/ListQueryRunner.h"
#include "app/UiText.h"
#include "platform/Translation.h"
#include "platform/Win1252.h"

namespace {
// Texts of ours (the cells' state words and errors are the server's, shown as they came).
constexpr CSource kHeadings[CLinkListModel::kColumnCount] = {KX_TR("F I L E"), KX_TR("Size"),
                                                             KX_TR("Status"), KX_TR("Error")};
// The shares add up to 99, and ColumnWidths rounds down, so the columns together never exceed a
// list width of zero or more.
constexpr int kWidthPercent[CLinkListModel::kColumnCount] = {30, 15, 25, 29};
// Changed links are placed anew this long after the first of them, all at once.
constexpr int kFollowMs = 150;
// More changed (or appended) links than this at once: the query is computed anew instead.
constexpr std::size_t kFollowLimit = 256;
}  // namespace

// The model starts without an index, where row and link position are the same number. The runner
// later hands its finished rows to ApplyRows, which switches the index on.
CLinkListModel::CLinkListModel(const CLinkArray& links, QObject* parent)
    : QAbstractTableModel(parent),
      m_links(links),
      m_iRows(static_cast<int>(links.size())),
      m_runner(std::make_unique<CListQueryRunner>(
          links, [this](std::vector<std::int32_t> rows, std::vector<std::int32_t> inverse,
                        std::size_t n) { ApplyRows(std::move(rows), std::move(inverse), n); })) {
    m_follow.setSingleShot(true);
    m_follow.setInterval(kFollowMs);
    connect(&m_follow, &QTimer::timeout, this, [this] { Follow(); });
    Recount();
}

// The runner's callback holds this, so the run is stopped before the members it would write to are
// destroyed.
CLinkListModel::~CLinkListModel() {
    m_runner->Stop();
}

// A table has no child rows, so a valid parent must get 0; otherwise Qt would take every cell for
// the root of another table.
int CLinkListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_iRows;
}

int CLinkListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

// Turns a view row into a position in the link array. Without an index they are equal; with one,
// m_view holds the position. Rows out of range give -1.
int CLinkListModel::LinkAt(int row) const {
    if (row < 0 || row >= m_iRows) return -1;
    return m_bIndexed ? m_view[static_cast<std::size_t>(row)] : row;
}

// The way back from LinkAt: -1 means that the link does not exist or that the filter hides it. It
// is only as good as m_inverse, which must be rebuilt after rows have moved.
int CLinkListModel::RowOf(int link) const {
    if (link < 0 || static_cast<std::size_t>(link) >= m_nLinks) return -1;
    if (!m_bIndexed) return link < m_iRows ? link : -1;
    return m_inverse[static_cast<std::size_t>(link)];
}

bool CLinkListModel::Computing() const {
    return m_runner->Running();
}

QVariant CLinkListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_iRows) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant(int(Qt::AlignCenter));
    }
    if (role != Qt::DisplayRole && !(role == Qt::ToolTipRole && index.column() == kSize)) {
        return {};
    }
    // The array may already be shorter than the rows the views know (emptied, the reset
    // call still to come); such a row shows nothing rather than reading a freed link.
    const int at = LinkAt(index.row());
    if (at < 0 || static_cast<std::size_t>(at) >= m_links.size() || !m_links[at]) {
        return {};
    }
    const CLink& link = *m_links[static_cast<std::size_t>(at)];
    if (role == Qt::ToolTipRole) {
        return Translation::Text(KX_TR("%1 Bytes").Arg(UiText::Grouped(link.m_iSize)));
    }
    switch (index.column()) {
        case kFileName:
            return Win1252::ToQString(link.FileName());
        case kSize:
            return Win1252::ToQString(UiText::ReadableSize(link.m_iSize));
        case kStatus:
            return Win1252::ToQString(link.Status());
        case kError:
            return Win1252::ToQString(link.Error());
        default:
            return {};
    }
}

QVariant CLinkListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == Qt::DisplayRole) {
        return Translation::Text(kHeadings[section]);
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant(int(Qt::AlignCenter));
    }
    return {};
}

Qt::ItemFlags CLinkListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // Display only: rows can be selected, never edited.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// Takes the classes and counts from the array as it is now and leaves the rows alone, so callers
// let Resync follow. m_classes remembers each link's class, which is what later lets ClassChanged
// take a link out of its old count.
void CLinkListModel::Recount() {
    m_nLinks = m_links.size();
    m_classes.resize(m_nLinks);
    m_counts = CLinkCounts();
    for (std::size_t i = 0; i < m_nLinks; ++i) {
        const ELinkClass c = ClassOf(*m_links[i]);
        m_classes[i] = static_cast<std::uint8_t>(c);
        ++m_counts.m_n[static_cast<int>(c)];
    }
    emit CountsChanged();
}

// The link itself no longer knows its former class, so that comes from m_classes: going from class
// 1 to 2 lowers count 1, raises count 2 and leaves the total as it was.
void CLinkListModel::ClassChanged(std::size_t link) {
    const auto now = static_cast<std::uint8_t>(ClassOf(*m_links[link]));
    if (now == m_classes[link]) return;
    --m_counts.m_n[m_classes[link]];
    ++m_counts.m_n[now];
    m_classes[link] = now;
    emit CountsChanged();
}

// A negative class in the query lets all classes through. The class is read from m_classes and not
// from the link, so ClassChanged must have run before a changed link is tested.
bool CLinkListModel::Matches(std::size_t link) const {
    if (m_query.m_iClass >= 0 && m_classes[link] != m_query.m_iClass) return false;
    return m_query.m_strText.empty() || CTextMatcher(m_query.m_strText).Matches(*m_links[link]);
}

// A binary search, so m_view must already stand in the query's order. Without a sort column that
// order is the link position: for link 7 in the rows 2, 5, 9 the result is 2, the place before 9.
// In a sorted view the positions go into the comparison too.
std::size_t CLinkListModel::PlaceOf(std::size_t link) const {
    const CLink& l = *m_links[link];
    auto before = [&](std::int32_t row, std::size_t) {
        const auto other = static_cast<std::size_t>(row);
        return m_query.m_iSortColumn < 0 ? other < link
                                         : ComesBefore(*m_links[other], other, l, link, m_query);
    };
    return static_cast<std::size_t>(std::lower_bound(m_view.begin(), m_view.end(), link, before) -
                                    m_view.begin());
}

// Fills in -1 first, so hidden links need no step of their own. With 5 links and the rows 4, 0, 2
// the result is 1, -1, 2, -1, 0.
void CLinkListModel::RebuildInverse() {
    m_inverse.assign(m_nLinks, -1);
    for (std::size_t r = 0; r < m_view.size(); ++r) {
        m_inverse[static_cast<std::size_t>(m_view[r])] = static_cast<std::int32_t>(r);
    }
}

// Leaves m_inverse out of date, since every row below the new one moves down by one. Callers
// insert all their links first and then call RebuildInverse once, which saves a full pass for each
// link.
void CLinkListModel::InsertShown(std::size_t link) {
    const std::size_t at = PlaceOf(link);
    beginInsertRows(QModelIndex(), static_cast<int>(at), static_cast<int>(at));
    m_view.insert(m_view.begin() + static_cast<std::ptrdiff_t>(at),
                  static_cast<std::int32_t>(link));
    m_iRows = static_cast<int>(m_view.size());
    endInsertRows();
}

// Catches up from m_nLinks to the present size of the array, so one call may cover several
// appended links, and a call with nothing new does nothing.
void CLinkListModel::RowAppended() {
    const std::size_t size = m_links.size();
    if (size < m_nLinks) {  // not an append: the array shrank behind our back
        BeforeLinksGo();
        Recount();
        Resync();
        return;
    }
    if (size == m_nLinks) {
        return;
    }
    const std::size_t first = m_nLinks;
    m_classes.resize(size);
    for (std::size_t i = first; i < size; ++i) {
        const ELinkClass c = ClassOf(*m_links[i]);
        m_classes[i] = static_cast<std::uint8_t>(c);
        ++m_counts.m_n[static_cast<int>(c)];
    }
    m_nLinks = size;
    if (!m_bIndexed) {
        // Qt wants the range announced before the row count changes, and its last row is
        // inclusive, hence the -1.
        beginInsertRows(QModelIndex(), m_iRows, static_cast<int>(size) - 1);
        m_iRows = static_cast<int>(size);
        endInsertRows();
    } else if (Computing()) {
        // The query under way covers the links it copied; ApplyRows adds the later ones.
        m_inverse.resize(size, -1);
    } else if (m_query.m_iSortColumn < 0) {
        // In the list's order: new rows come at the end.
        std::vector<std::int32_t> shown;
        // The matches are collected first because beginInsertRows needs their number: with 10 rows
        // and 3 matches it announces rows 10 to 12.
        for (std::size_t i = first; i < size; ++i) {
            if (Matches(i)) shown.push_back(static_cast<std::int32_t>(i));
        }
        // New links count as hidden until they are given a row below.
        m_inverse.resize(size, -1);
        if (!shown.empty()) {
            beginInsertRows(QModelIndex(), m_iRows, m_iRows + static_cast<int>(shown.size()) - 1);
            for (const std::int32_t l : shown) {
                m_inverse[static_cast<std::size_t>(l)] = static_cast<std::int32_t>(m_view.size());
                m_view.push_back(l);
            }
            m_iRows = static_cast<int>(m_view.size());
            endInsertRows();
        }
    } else if (size - first > kFollowLimit) {
        // The old rows stay up until the query is done, so m_inverse is extended at once to keep
        // RowOf within its bounds for the new links.
        m_inverse.resize(size, -1);
        m_runner->Start(m_query, m_classes);
    } else {
        for (std::size_t i = first; i < size; ++i) {
            if (Matches(i)) InsertShown(i);
        }
        // One pass after all insertions; it also brings m_inverse to the new number of links.
        RebuildInverse();
    }
    emit CountsChanged();
}

// The number is a position in the link array, not a row of the view. With a filter or a sort the
// two differ, and RowsChanged does the translation.
void CLinkListModel::RowChanged(int row) {
    RowsChanged(row, row);
}

void CLinkListModel::RowsChanged(int first, int last) {
    // Clamping makes a range that reaches past either end harmless; one wholly outside ends up
    // with first above last and is dropped.
    first = std::max(first, 0);
    last = std::min(last, static_cast<int>(m_nLinks) - 1);
    if (first > last) {
        return;
    }
    // The classes come first because the counts cover hidden links too, and because Follow later
    // tests the filter against m_classes.
    for (int i = first; i <= last; ++i) ClassChanged(static_cast<std::size_t>(i));
    if (!m_bIndexed) {
        last = std::min(last, m_iRows - 1);
        if (first > last) return;
        // The file name is fixed when a link is made; only the server's report changes.
        emit dataChanged(index(first, kSize), index(last, kError), {Qt::DisplayRole});
        return;
    }
    // Neighbours in the array may be far apart in the view, so each shown link gets its own
    // signal. It is repainted where it stands now; a move to another row is left to Follow.
    for (int i = first; i <= last; ++i) {
        const int row = RowOf(i);
        if (row >= 0) emit dataChanged(index(row, kSize), index(row, kError), {Qt::DisplayRole});
        // Other queries do not depend on what a report changes, so the link keeps its row. A link
        // reported twice is noted twice here, and Follow drops the repeats.
        if (m_query.FollowsReports()) m_dirty.push_back(i);
    }
    // A timer that is already running is not restarted; otherwise a steady stream of reports would
    // put the update off again and again.
    if (!m_dirty.empty() && !m_follow.isActive()) m_follow.start();
}

// Brings the shown rows in line with the links noted in m_dirty. It removes and inserts single
// rows, so the view needs no reset, unless there are so many that a new query is started instead.
void CLinkListModel::Follow() {
    if (!m_bIndexed || m_dirty.empty()) {
        m_dirty.clear();
        return;
    }
    if (Computing()) {
        m_follow.start();  // after the query's rows are in
        return;
    }
    std::sort(m_dirty.begin(), m_dirty.end());
    m_dirty.erase(std::unique(m_dirty.begin(), m_dirty.end()), m_dirty.end());
    std::vector<std::int32_t> dirty;
    // The swap leaves m_dirty empty, so the loop works on a fixed list and reports that arrive
    // meanwhile are kept for the next round.
    dirty.swap(m_dirty);
    // 256 different links are still placed one by one; from 257 on the whole query runs again,
    // which covers them too.
    if (dirty.size() > kFollowLimit) {
        m_runner->Start(m_query, m_classes);
        return;
    }
    // With no sort, or one on a column before kSize, a report cannot change the order, so only the
    // filter decides whether a row stays.
    const bool sortsByReport = m_query.m_iSortColumn >= static_cast<int>(ESortColumn::kSize);
    // Those that left the rows, or no longer stand in their order, go first; then each one
    // that belongs there comes in at its place.
    std::vector<std::int32_t> leaving;
    std::vector<std::int32_t> coming;
    for (const std::int32_t link : dirty) {
        const auto l = static_cast<std::size_t>(link);
        if (l >= m_nLinks) continue;
        const int row = m_inverse[l];
        const bool belongs = Matches(l);
        // A hidden link has no row to leave; it either comes in now or stays hidden.
        if (row < 0) {
            if (belongs) coming.push_back(link);
            continue;
        }
        bool inOrder = belongs;
        if (belongs && sortsByReport) {
            const auto r = static_cast<std::size_t>(row);
            const CLink& me = *m_links[l];
            if (r > 0) {
                const auto p = static_cast<std::size_t>(m_view[r - 1]);
                inOrder = ComesBefore(*m_links[p], p, me, l, m_query);
            }
            if (inOrder && r + 1 < m_view.size()) {
                const auto n = static_cast<std::size_t>(m_view[r + 1]);
                inOrder = ComesBefore(me, l, *m_links[n], n, m_query);
            }
        }
        // A link that only changes its place goes into both lists: it leaves its old row and comes
        // back at the new one.
        if (!inOrder) {
            leaving.push_back(row);
            if (belongs) coming.push_back(link);
        }
    }
    // The highest row goes first, so that an erase does not shift the rows still to be removed.
    // With rows 3 and 7, taking 3 first would turn 7 into 6.
    std::sort(leaving.begin(), leaving.end(), std::greater<>());
    for (const std::int32_t row : leaving) {
        beginRemoveRows(QModelIndex(), row, row);
        m_view.erase(m_view.begin() + row);
        // The count changes between the begin and end calls, because views ask for it again as
        // soon as endRemoveRows reports.
        m_iRows = static_cast<int>(m_view.size());
        endRemoveRows();
    }
    for (const std::int32_t link : coming) InsertShown(static_cast<std::size_t>(link));
    // The loop above read its rows from m_inverse, so it is rebuilt only now; if no row moved it
    // still holds.
    if (!leaving.empty() || !coming.empty()) {
        RebuildInverse();
        emit CountsChanged();
    }
}

// The same query again is ignored if its rows are already in place. While a query is being
// computed it is not ignored, because the present rows may then belong to an earlier one.
void CLinkListModel::SetQuery(const CListQuery& query) {
    if (query == m_query && (m_bIndexed || !query.Active()) && !Computing()) return;
    m_query = query;
    m_dirty.clear();
    if (!query.Active()) {
        // Called off first, since rows arriving later would switch the index on again through
        // ApplyRows.
        m_runner->Cancel();
        beginResetModel();
        m_bIndexed = false;
        // Swapping with an empty vector gives the memory back, which clear() would not do.
        std::vector<std::int32_t>().swap(m_view);
        std::vector<std::int32_t>().swap(m_inverse);
        m_iRows = static_cast<int>(m_nLinks);
        endResetModel();
        emit CountsChanged();
        emit QueryApplied();
        return;
    }
    // The old rows stay visible until ApplyRows brings the new ones. Until then they do not fit
    // m_query, which is why RowAppended and Follow check Computing() before they place a link.
    m_runner->Start(m_query, m_classes);
}

// The last parameter is the number of links the query covered. If it covered 100 and the list now
// has 103, links 100 to 102 are tested and placed here.
void CLinkListModel::ApplyRows(std::vector<std::int32_t> rows, std::vector<std::int32_t> inverse,
                               std::size_t links) {
    beginResetModel();
    m_bIndexed = true;
    m_view = std::move(rows);
    m_inverse = std::move(inverse);
    // Links the query did not cover count as hidden until they are placed below.
    m_inverse.resize(m_nLinks, -1);
    m_iRows = static_cast<int>(m_view.size());
    endResetModel();
    bool inserted = false;
    // Links appended while the query ran come in where they belong.
    if (links < m_nLinks) {
        // Without a sort the late links belong at the end and go in as one block; with one, each
        // needs a search for its own place.
        if (m_query.m_iSortColumn < 0) {
            std::vector<std::int32_t> shown;
            for (std::size_t i = links; i < m_nLinks; ++i) {
                if (Matches(i)) shown.push_back(static_cast<std::int32_t>(i));
            }
            if (!shown.empty()) {
                beginInsertRows(QModelIndex(), m_iRows,
                                m_iRows + static_cast<int>(shown.size()) - 1);
                m_view.insert(m_view.end(), shown.begin(), shown.end());
                m_iRows = static_cast<int>(m_view.size());
                endInsertRows();
                inserted = true;
            }
        } else {
            for (std::size_t i = links; i < m_nLinks; ++i) {
                if (Matches(i)) {
                    InsertShown(i);
                    inserted = true;
                }
            }
        }
    }
    // Without insertions the inverse that came with the rows already fits and the pass is saved.
    if (inserted) RebuildInverse();
    emit CountsChanged();
    emit QueryApplied();
    // Links that changed during the run may have been computed with their old values, so Follow
    // looks at them again.
    if (!m_dirty.empty()) m_follow.start();
}

// To be called while the links still exist, so that no query is at work on them when they are
// freed.
void CLinkListModel::BeforeLinksGo() {
    m_runner->Stop();
}

// Works from m_classes and the old count alone and never reads the link array. The removed
// positions must be in ascending order, because a single cursor walks along them.
void CLinkListModel::LinksRemoved(const CRemovedLinks& removed) {
    m_runner->Stop();
    const std::size_t before = m_nLinks;
    // Each old index's new one (-1: removed), in one pass.
    std::vector<std::int32_t> moved(before, -1);
    {
        std::size_t next = 0;
        std::int32_t to = 0;
        for (std::size_t i = 0; i < before; ++i) {
            // With 5 links and positions 1 and 3 removed, the new numbers are 0, -1, 1, -1, 2.
            if (next < removed.size() && removed[next] == i) {
                ++next;
                continue;
            }
            moved[i] = to++;
        }
    }
    // Closing the gaps in place is possible because the write position never gets ahead of the
    // read position.
    std::size_t out = 0;
    for (std::size_t i = 0; i < before; ++i) {
        if (moved[i] >= 0) m_classes[out++] = m_classes[i];
    }
    m_classes.resize(out);
    m_nLinks = out;
    m_counts = CLinkCounts();
    for (const std::uint8_t c : m_classes) ++m_counts.m_n[c];

    beginResetModel();
    if (m_bIndexed) {
        std::size_t kept = 0;
        // The kept rows need no new sort: the renumbering preserves the order of the links among
        // themselves, so ties broken by position come out the same.
        for (const std::int32_t link : m_view) {
            const std::int32_t now = moved[static_cast<std::size_t>(link)];
            if (now >= 0) m_view[kept++] = now;
        }
        m_view.resize(kept);
        m_iRows = static_cast<int>(kept);
        RebuildInverse();
        std::size_t d = 0;
        // Links waiting for Follow are renumbered as well, or it would later test the wrong ones;
        // removed ones are dropped.
        for (const std::int32_t link : m_dirty) {
            if (static_cast<std::size_t>(link) < before &&
                moved[static_cast<std::size_t>(link)] >= 0) {
                m_dirty[d++] = moved[static_cast<std::size_t>(link)];
            }
        }
        m_dirty.resize(d);
    } else {
        m_iRows = static_cast<int>(out);
    }
    endResetModel();
    emit CountsChanged();
}

// Expects the array to be emptied already, since both Recount and Resync read its present size.
void CLinkListModel::AllRowsRemoved() {
    BeforeLinksGo();
    Recount();
    Resync();
}

void CLinkListModel::RowsLoaded() {
    BeforeLinksGo();
    m_runner->Prepare();
    // Recount has to come before Resync, which sizes the inverse by m_nLinks and passes m_classes
    // to the query.
    Recount();
    Resync();
}

// A list 800 wide gives 240, 120, 200 and 232, together 792.
std::array<int, CLinkListModel::kColumnCount> CLinkListModel::ColumnWidths(int listWidth) {
    std::array<int, kColumnCount> widths{};
    for (int i = 0; i < kColumnCount; ++i) {
        widths[i] = listWidth * kWidthPercent[i] / 100;
    }
    return widths;
}

// Starts the rows afresh after the list was replaced or emptied. Noted changes are dropped, as
// their positions belong to the old list.
void CLinkListModel::Resync() {
    m_dirty.clear();
    if (m_query.Active()) {
        // The rows of the new list come once the query is computed over it.
        beginResetModel();
        // An empty index is shown meanwhile: the old m_view would point into a list that is gone,
        // and unfiltered rows would show links the query may hide.
        m_bIndexed = true;
        m_view.clear();
        m_inverse.assign(m_nLinks, -1);
        m_iRows = 0;
        endResetModel();
        m_runner->Start(m_query, m_classes);
        return;
    }
    beginResetModel();
    m_bIndexed = false;
    m_iRows = static_cast<int>(m_links.size());
    endResetModel();
}
