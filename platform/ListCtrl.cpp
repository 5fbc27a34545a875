// The list view. Every row has the same height, so the view never measures rows: a long list
// costs nothing until its rows are drawn.
#include "platform/ListCtrl.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>
#include <utility>

// Sets up a read-only table with whole-row selection and turns right clicks, command keys and
// drops into signals, leaving the action to whoever is connected. Beside Qt's own selection it
// keeps a mark, which mouse and key presses move and which is checked against the model and the
// selection when it is read. Column widths come from a rule that runs when it is set and on each
// change of width; a flag tells the rule's own resizing from the user's, which ends the rule. Set
// the model before the rule, since a width for a column that does not exist yet is lost.
CListCtrl::CListCtrl(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A font height of 16 gives rows of 20 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Links are dropped on the list; its rows are never dragged.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(false);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { emit RightClicked(indexAt(pos).row(), pos); });
    // A column resized by anyone but the width rule was dragged by the user: the rule
    // gives way.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!m_bApplyingWidths) {
            m_widthRule = nullptr;
        }
    });
}

// Also puts a rule in force again after a drag has ended the last one. An empty rule leaves the
// columns as they are.
void CListCtrl::FollowWidth(WidthRule rule) {
    m_widthRule = std::move(rule);
    ApplyWidthRule();
}

void CListCtrl::ApplyWidthRule() {
    if (!m_widthRule) {
        return;
    }
    // The outer width does not change when a scroll bar appears, so the columns do not jump. A
    // result of {200, 80} sets the first two columns and leaves the others alone.
    const std::vector<int> widths = m_widthRule(width());
    // sectionResized is emitted inside setColumnWidth; without the flag the rule would be dropped
    // by its own first change.
    m_bApplyingWidths = true;
    for (std::size_t c = 0; c < widths.size(); ++c) {
        setColumnWidth(static_cast<int>(c), widths[c]);
    }
    m_bApplyingWidths = false;
}

void CListCtrl::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) {
        ApplyWidthRule();
    }
}

void CListCtrl::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    m_iMark = -1;
    if (model != nullptr) {
        // Rows going away take the mark with them.
        connect(model, &QAbstractItemModel::modelReset, this, [this] { m_iMark = -1; });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
            // With ten rows and the mark at 9, removing two leaves eight, and 9 is past the end.
            // Here this->model() is the view's model; plain model would name the parameter.
            if (this->model() != nullptr && m_iMark >= this->model()->rowCount()) {
                m_iMark = -1;
            }
        });
    }
}

// The stored mark can be out of date or out of range, as SetSelectionMark takes any number, so it
// is checked here on each read.
int CListCtrl::GetSelectionMark() const {
    if (model() == nullptr || m_iMark < 0 || m_iMark >= model()->rowCount() ||
        selectionModel() == nullptr || !selectionModel()->hasSelection()) {
        return -1;
    }
    return m_iMark;
}

void CListCtrl::SetSelectionMark(int row) {
    m_iMark = row;
}

void CListCtrl::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) {
        const bool rightOnSelected = event->button() == Qt::RightButton &&
                                     selectionModel() != nullptr &&
                                     selectionModel()->isRowSelected(index.row(), QModelIndex());
        // A shift-click extends the selection from the mark; a right click on a selected row
        // keeps the selection and its mark.
        if (!(event->modifiers() & Qt::ShiftModifier) && !rightOnSelected) {
            // Set before the base class handles the press, since that changes the selection and
            // its listeners may ask for the mark.
            m_iMark = index.row();
        }
    }
    QTableView::mousePressEvent(event);
}

std::vector<int> CListCtrl::SelectedRows() const {
    std::vector<int> rows;
    if (selectionModel() == nullptr) return rows;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int r = range.top(); r <= range.bottom(); ++r) rows.push_back(r);
    }
    // Ranges come in no fixed order and can share rows in different columns. Ranges 5 to 7 and 2
    // to 2 give 2, 5, 6, 7; unique drops only neighbours, so the sort must come first.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

namespace {
bool Droppable(const QMimeData* data) {
    return data != nullptr && (data->hasUrls() || data->hasText());
}
}  // namespace

void CListCtrl::dragEnterEvent(QDragEnterEvent* event) {
    if (Droppable(event->mimeData())) {
        // Copy, whatever the source proposes, so that a source offering a move does not delete its
        // text afterwards.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// The base class is not called: it would judge the drop by the model's item under the pointer.
void CListCtrl::dragMoveEvent(QDragMoveEvent* event) {
    if (Droppable(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CListCtrl::dropEvent(QDropEvent* event) {
    if (!Droppable(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The data belongs to the drop event, so a receiver must read it during the signal and not
    // keep the pointer.
    emit Dropped(event->mimeData());
}

void CListCtrl::keyPressEvent(QKeyEvent* event) {
    // The list's own commands, before the view's (its copy would take one cell's text).
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        emit DeletePressed();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        emit CopyPressed();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        emit PastePressed();
        return;
    }
    // The view decides where a key leads, so the current index is compared around its call. Down
    // from row 4 moves the mark to 5; with Shift the selection grows and the mark stays at 4.
    const QModelIndex before = currentIndex();
    QTableView::keyPressEvent(event);
    const QModelIndex after = currentIndex();
    if (after.isValid() && after != before && !(event->modifiers() & Qt::ShiftModifier)) {
        m_iMark = after.row();
    }
}
