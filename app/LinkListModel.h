// The main window's link list as a table model over the window's own array, so the view
// reads the links where they live and a long list costs nothing until its rows are drawn.
#pragma once

#include <QAbstractTableModel>

#include <array>

#include "model/Link.h"

class CLinkListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum EColumn { kFileName = 0, kSize = 1, kStatus = 2, kError = 3, kColumnCount = 4 };

    // The array stays the window's; the model only reads it. After every change to the
    // array's length the window tells the model through one of the calls below.
    explicit CLinkListModel(const CLinkArray& links, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Links were appended to the end of the array (usually one): their rows appear.
    void RowAppended();
    // The server's report on the link of this row changed: size, state and error.
    void RowChanged(int row);
    // The same for the rows first..last (clamped to the list).
    void RowsChanged(int first, int last);
    // The array was emptied: every row goes.
    void AllRowsRemoved();
    // The array was filled at once (the stores were loaded): one reset instead of a signal
    // per row.
    void RowsLoaded();

    // Widths of the four columns for a list whose outer width is `listWidth` pixels:
    // 30, 15, 25 and 29 per cent, rounded down.
    static std::array<int, kColumnCount> ColumnWidths(int listWidth);

private:
    void Resync();

    const CLinkArray& m_links;
    // The row count the views were last told about; it trails the array between a change
    // and the call that reports it, so a view never sees a row it has not been told of.
    int m_iRows = 0;
};
