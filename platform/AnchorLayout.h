// The layout of a resizable dialog: every control keeps the place its template gave it,
// measured from the edges it is tied to (kCsMoveRight, kCsMoveDown) and stretched with the
// window where its template says so (kCsGrowWidth, kCsGrowHeight).
#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

class CAnchorLayout {
public:
    // The client size the template's rectangles were laid out for.
    void SetBaseSize(QSize size) { m_base = size; }
    // `rect` is the widget's rectangle at the base size, `style` its control style; a
    // widget tied to no edge is left alone.
    void Add(QWidget* widget, const QRect& rect, unsigned style);
    bool IsEmpty() const { return m_items.empty(); }

    // Moves every widget to its place at the client size `size`.
    void Apply(QSize size) const;

private:
    // The rectangle of a control at `size`.
    static QRect Place(const QRect& rect, unsigned style, QSize base, QSize size);

    struct CItem {
        QPointer<QWidget> widget;
        QRect rect;
        unsigned style = 0;
    };
    QSize m_base;
    std::vector<CItem> m_items;
};
