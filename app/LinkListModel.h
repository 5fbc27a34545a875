// The main window's link list as a table model over the window's own array, so the view
// reads the links where they live and a long list costs nothing until its rows are drawn.
// The filter and the sort are the view's only: they pick and order the rows through an index
// of the links (four bytes a row, and four more for the way back), while the array, and with
// it the batches, the export and the stores, keeps its own order. The model also keeps the
// counts of the links by state.
#pragma once

#include <QAbstractTableModel>
#include <QTimer>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/Link.h"
#include "model/LinkQuery.h"
#include "model/LinkRemoval.h"

class CListQueryRunner;

class CLinkListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum EColumn { kFileName = 0, kSize = 1, kStatus = 2, kError = 3, kColumnCount = 4 };

    // The array stays the window's; the model only reads it. After every change to the
    // array's length the window tells the model through one of the calls below.
    explicit CLinkListModel(const CLinkArray& links, QObject* parent = nullptr);
    ~CLinkListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Links were appended to the end of the array (usually one): their rows appear (where
    // the filter and the sort put them).
    void RowAppended();
    // The server's report on the link at this index changed: size, state and error.
    void RowChanged(int link);
    // The same for the links first..last (clamped to the list).
    void RowsChanged(int first, int last);
    // Before links go (removed or the list emptied): the filter's threads, which read the
    // links, stop first.
    void BeforeLinksGo();
    // The links at `removed` (indexes before the removal) are gone from the array.
    void LinksRemoved(const CRemovedLinks& removed);
    // The array was emptied: every row goes.
    void AllRowsRemoved();
    // The array was filled at once (the stores were loaded): one reset instead of a signal
    // per row.
    void RowsLoaded();

    // What the rows are filtered and sorted by. A new query is computed away from the UI
    // thread; until it is done the rows are those of the previous one.
    void SetQuery(const CListQuery& query);
    const CListQuery& Query() const { return m_query; }
    // True while a query's rows are being computed.
    bool Computing() const;
    // The link index of a row, and the row of a link index (-1: not shown).
    int LinkAt(int row) const;
    int RowOf(int link) const;
    const CLinkCounts& Counts() const { return m_counts; }

    // Widths of the four columns for a list whose outer width is `listWidth` pixels:
    // 30, 15, 25 and 29 per cent, rounded down.
    static std::array<int, kColumnCount> ColumnWidths(int listWidth);

signals:
    // The counts changed, or the rows shown (coalesced by the listener).
    void CountsChanged();
    // A query's rows are in place.
    void QueryApplied();

private:
    void Resync();
    void Recount();
    void ClassChanged(std::size_t link);
    bool Matches(std::size_t link) const;
    // The row at which a link belongs in the shown rows (which are in the query's order).
    std::size_t PlaceOf(std::size_t link) const;
    void ApplyRows(std::vector<std::int32_t> rows, std::vector<std::int32_t> inverse,
                   std::size_t links);
    void RebuildInverse();
    void Follow();
    void InsertShown(std::size_t link);

    const CLinkArray& m_links;
    // The row count the views were last told about; it trails the array between a change
    // and the call that reports it, so a view never sees a row it has not been told of.
    int m_iRows = 0;
    // The links the model knows of (the array may be longer until RowAppended).
    std::size_t m_nLinks = 0;
    std::vector<std::uint8_t> m_classes;  // ELinkClass of each link
    CLinkCounts m_counts;

    CListQuery m_query;
    // While a query stands: the link index of each row, and the row of each link (-1).
    bool m_bIndexed = false;
    std::vector<std::int32_t> m_view;
    std::vector<std::int32_t> m_inverse;
    // Links whose report changed while the query follows reports: placed anew soon.
    std::vector<std::int32_t> m_dirty;
    QTimer m_follow;
    std::unique_ptr<CListQueryRunner> m_runner;
};
