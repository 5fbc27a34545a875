// Cells, headings and change reports of the link list.
#include "app/LinkListModel.h"

#include "platform/Win1252.h"

namespace {
const char* const kHeadings[CLinkListModel::kColumnCount] = {"F I L E", "Size", "Status", "Error"};
constexpr int kWidthPercent[CLinkListModel::kColumnCount] = {30, 15, 25, 29};
}  // namespace

CLinkListModel::CLinkListModel(const CLinkArray& links, QObject* parent)
    : QAbstractTableModel(parent), m_links(links), m_iRows(static_cast<int>(links.size())) {}

int CLinkListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_iRows;
}

int CLinkListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant CLinkListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_iRows) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant(int(Qt::AlignCenter));
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    // The array may already be shorter than the rows the views know (emptied, the reset
    // call still to come); such a row shows nothing rather than reading a freed link.
    const size_t row = static_cast<size_t>(index.row());
    if (row >= m_links.size() || !m_links[row]) {
        return {};
    }
    const CLink& link = *m_links[row];
    switch (index.column()) {
        case kFileName:
            return Win1252::ToQString(link.FileName());
        case kSize:
            return QString::number(link.m_iSize);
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
        return QString::fromLatin1(kHeadings[section]);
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

void CLinkListModel::RowAppended() {
    const int size = static_cast<int>(m_links.size());
    if (size < m_iRows) {  // not an append: the array shrank behind our back
        Resync();
        return;
    }
    if (size == m_iRows) {
        return;
    }
    beginInsertRows(QModelIndex(), m_iRows, size - 1);
    m_iRows = size;
    endInsertRows();
}

void CLinkListModel::RowChanged(int row) {
    RowsChanged(row, row);
}

void CLinkListModel::RowsChanged(int first, int last) {
    if (first < 0) {
        first = 0;
    }
    if (last >= m_iRows) {
        last = m_iRows - 1;
    }
    if (first > last) {
        return;
    }
    // The file name is fixed when a link is made; only the server's report changes.
    emit dataChanged(index(first, kSize), index(last, kError), {Qt::DisplayRole});
}

void CLinkListModel::AllRowsRemoved() {
    Resync();
}

void CLinkListModel::RowsLoaded() {
    Resync();
}

std::array<int, CLinkListModel::kColumnCount> CLinkListModel::ColumnWidths(int listWidth) {
    std::array<int, kColumnCount> widths{};
    for (int i = 0; i < kColumnCount; ++i) {
        widths[i] = listWidth * kWidthPercent[i] / 100;
    }
    return widths;
}

void CLinkListModel::Resync() {
    beginResetModel();
    m_iRows = static_cast<int>(m_links.size());
    endResetModel();
}
