// The list view. Every row has the same height, so the view never measures rows: a long list
// costs nothing until its rows are drawn.
#include "platform/ListCtrl.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>

#include <utility>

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
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setContextMenuPolicy(Qt::CustomContextMenu);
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

void CListCtrl::FollowWidth(WidthRule rule) {
    m_widthRule = std::move(rule);
    ApplyWidthRule();
}

void CListCtrl::ApplyWidthRule() {
    if (!m_widthRule) {
        return;
    }
    const std::vector<int> widths = m_widthRule(width());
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
            if (this->model() != nullptr && m_iMark >= this->model()->rowCount()) {
                m_iMark = -1;
            }
        });
    }
}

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
            m_iMark = index.row();
        }
    }
    QTableView::mousePressEvent(event);
}

void CListCtrl::keyPressEvent(QKeyEvent* event) {
    const QModelIndex before = currentIndex();
    QTableView::keyPressEvent(event);
    const QModelIndex after = currentIndex();
    if (after.isValid() && after != before && !(event->modifiers() & Qt::ShiftModifier)) {
        m_iMark = after.row();
    }
}
