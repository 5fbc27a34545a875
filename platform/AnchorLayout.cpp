// The layout of a resizable dialog.
#include "platform/AnchorLayout.h"

#include <algorithm>

#include "platform/DialogTemplate.h"

namespace {
constexpr unsigned kAnchors = kCsMoveRight | kCsMoveDown | kCsGrowWidth | kCsGrowHeight;
}  // namespace

void CAnchorLayout::Add(QWidget* widget, const QRect& rect, unsigned style) {
    if (widget != nullptr && (style & kAnchors) != 0) {
        m_items.push_back({widget, rect, style & kAnchors});
    }
}

QRect CAnchorLayout::Place(const QRect& rect, unsigned style, QSize base, QSize size) {
    // The window is never smaller than its template (its minimum size), but a negative
    // difference is handled all the same: the control then moves left or up, never below
    // a width or height of 0.
    const int dx = size.width() - base.width();
    const int dy = size.height() - base.height();
    QRect r = rect;
    if (style & kCsMoveRight) r.translate(dx, 0);
    if (style & kCsMoveDown) r.translate(0, dy);
    if (style & kCsGrowWidth) r.setWidth(std::max(0, rect.width() + dx));
    if (style & kCsGrowHeight) r.setHeight(std::max(0, rect.height() + dy));
    return r;
}

void CAnchorLayout::Apply(QSize size) const {
    for (const CItem& item : m_items) {
        if (item.widget != nullptr) {
            item.widget->setGeometry(Place(item.rect, item.style, m_base, size));
        }
    }
}
