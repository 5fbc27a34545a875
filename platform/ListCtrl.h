// The list view of the main window: a table over a model, rows selected whole, several at
// once, read-only, with the selection mark (the row at which the current selection began)
// and a right-click notification with the row under the pointer.
#pragma once

#include <QTableView>

class QMimeData;

#include <functional>
#include <vector>

class CListCtrl : public QTableView {
    Q_OBJECT

public:
    explicit CListCtrl(QWidget* parent = nullptr);

    // The row at which the current selection began, -1 when no row is selected.
    int GetSelectionMark() const;
    void SetSelectionMark(int row);
    // Every selected row, ascending, each once (read from the selection's ranges, so a
    // hundred thousand rows cost little).
    std::vector<int> SelectedRows() const;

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
    // Del, the copy keys (Ctrl+C) and the paste keys (Ctrl+V) pressed in the list.
    void DeletePressed();
    void CopyPressed();
    void PastePressed();
    // Text or URLs dropped on the list (from a browser, a file manager, an editor).
    void Dropped(const QMimeData* data);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ApplyWidthRule();

    int m_iMark = -1;
    WidthRule m_widthRule;
    bool m_bApplyingWidths = false;
};
