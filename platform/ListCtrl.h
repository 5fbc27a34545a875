// The list view of the main window: a table over a model, rows selected whole, several at
// once, read-only, with the selection mark (the row at which the current selection began)
// and a right-click notification with the row under the pointer.
#pragma once

#include <QTableView>

#include <functional>
#include <vector>

class CListCtrl : public QTableView {
    Q_OBJECT

public:
    explicit CListCtrl(QWidget* parent = nullptr);

    // The row at which the current selection began, -1 when no row is selected.
    int GetSelectionMark() const;
    void SetSelectionMark(int row);

    void setModel(QAbstractItemModel* model) override;

    // The widths of the columns, from the list's outer width: set now and again whenever the
    // list changes its width, until the user drags a column's edge; from then on the columns
    // keep the widths they have.
    using WidthRule = std::function<std::vector<int>(int listWidth)>;
    void FollowWidth(WidthRule rule);

signals:
    // A right click: the row under the pointer (-1 for none) and the point in the list's
    // client coordinates.
    void RightClicked(int row, const QPoint& clientPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyWidthRule();

    int m_iMark = -1;
    WidthRule m_widthRule;
    bool m_bApplyingWidths = false;
};
