// The incoming pane's page over the reply log.
#include "dialogs/IncomingPane.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

#include "dialogs/ReplyLog.h"
#include "platform/Win1252.h"

CIncomingPane::CIncomingPane(const CReplyLog& log, QPlainTextEdit& view, QString note,
                             QObject* parent)
    : QObject(parent), m_log(log), m_view(view), m_strNote(std::move(note)) {
    m_view.installEventFilter(this);
    m_view.viewport()->installEventFilter(this);
    // The field moves its view with its scroll bar's signals blocked at times (page steps),
    // so a scroll is also seen in the update it asks for.
    connect(m_view.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { FollowView(); });
    connect(&m_view, &QPlainTextEdit::updateRequest, this, [this](const QRect&, int dy) {
        if (dy != 0) FollowView();
    });
    m_view.document()->clear();
}

std::size_t CIncomingPane::DisplayFirst() const {
    return m_log.FirstLine() + (m_log.Dropped() ? 0 : 1);
}

std::size_t CIncomingPane::DisplayEnd() const {
    return m_log.EndLine() + 1;
}

bool CIncomingPane::IsNote(std::size_t line) const {
    return m_log.Dropped() && line == m_log.FirstLine();
}

QString CIncomingPane::DisplayLine(std::size_t line) const {
    if (IsNote(line)) return m_strNote;
    return Win1252::ToQString(m_log.Line(line - 1).substr(0, kMaxLineChars));
}

std::size_t CIncomingPane::LineCost(std::size_t line) const {
    // DisplayLine's length: each byte of a log line is one character.
    const std::size_t length = IsNote(line) ? static_cast<std::size_t>(m_strNote.size())
                                            : std::min(m_log.Line(line - 1).size(), kMaxLineChars);
    return kLineBytes + 2 * length;
}

QString CIncomingPane::JoinLines(std::size_t first, std::size_t end) const {
    QString text;
    for (std::size_t line = first; line < end; ++line) {
        if (line > first) text += QLatin1Char('\n');
        text += DisplayLine(line);
    }
    return text;
}

bool CIncomingPane::HasPage() const {
    return m_page.m_nEnd > m_page.m_nFirst;
}

CIncomingPane::CPagePos CIncomingPane::ToDisplay(int position) const {
    const QTextBlock block = m_view.document()->findBlock(position);
    if (!HasPage() || !block.isValid()) return {DisplayFirst(), 0};
    return {m_page.m_nFirst + static_cast<std::size_t>(block.blockNumber()),
            position - block.position()};
}

int CIncomingPane::ToPage(const CPagePos& pos) const {
    const QTextDocument* doc = m_view.document();
    if (!HasPage() || pos.m_nLine < m_page.m_nFirst) return 0;
    if (pos.m_nLine >= m_page.m_nEnd) return doc->characterCount() - 1;
    const QTextBlock block =
        doc->findBlockByNumber(static_cast<int>(pos.m_nLine - m_page.m_nFirst));
    return block.position() + std::min(pos.m_iColumn, block.length() - 1);
}

int CIncomingPane::Rows() const {
    const int spacing = std::max(1, m_view.fontMetrics().lineSpacing());
    return std::max(1, m_view.viewport()->height() / spacing + 1);
}

std::size_t CIncomingPane::TopLine() const {
    const std::size_t top =
        HasPage() ? m_page.m_nFirst +
                        static_cast<std::size_t>(std::max(0, m_view.verticalScrollBar()->value()))
                  : m_nKeptTop;
    return std::clamp(top, DisplayFirst(), DisplayEnd() - 1);
}

CIncomingPane::CPage CIncomingPane::PageAround(std::size_t top) const {
    const std::size_t lo = DisplayFirst();
    const std::size_t hi = DisplayEnd();
    top = std::clamp(top, lo, hi - 1);
    std::size_t first = top;
    std::size_t end = std::min(hi, top + static_cast<std::size_t>(Rows()) + 1);
    std::size_t cost = 0;
    for (std::size_t line = first; line < end; ++line) cost += LineCost(line);
    // Alternately a line above and one below, so the view sits in the middle of the page
    // unless the log ends first.
    bool up = true;
    bool down = true;
    while (up || down) {
        if (up) {
            up = first > lo && cost + LineCost(first - 1) <= kPageBytes;
            if (up) cost += LineCost(--first);
        }
        if (down) {
            down = end < hi && cost + LineCost(end) <= kPageBytes;
            if (down) cost += LineCost(end++);
        }
    }
    return {first, end, cost};
}

void CIncomingPane::Refresh() {
    if (m_view.isVisible()) Rebuild(TopLine());
}

void CIncomingPane::Rebuild(std::size_t top) {
    Rebuild(top, PageAround(top));
}

void CIncomingPane::Rebuild(std::size_t top, const CPage& page) {
    CPagePos anchor = m_keptAnchor;
    CPagePos caret = m_keptCaret;
    int column = 0;
    if (HasPage()) {
        const QTextCursor cursor = m_view.textCursor();
        anchor = ToDisplay(cursor.anchor());
        caret = ToDisplay(cursor.position());
        column = m_view.horizontalScrollBar()->value();
    }

    top = std::clamp(top, page.m_nFirst, page.m_nEnd - 1);
    const QString text = JoinLines(page.m_nFirst, page.m_nEnd);

    m_bRebuilding = true;
    m_view.document()->setPlainText(text);
    m_page = page;
    m_nSeenDrops = m_log.DropCount();
    m_nSeenEnd = DisplayEnd();
    QTextCursor moved(m_view.document());
    moved.setPosition(ToPage(anchor));
    moved.setPosition(ToPage(caret), QTextCursor::KeepAnchor);
    m_view.setTextCursor(moved);
    m_view.verticalScrollBar()->setValue(static_cast<int>(top - page.m_nFirst));
    m_view.horizontalScrollBar()->setValue(column);
    m_bRebuilding = false;
}

void CIncomingPane::Release() {
    if (!HasPage()) return;
    const QTextCursor cursor = m_view.textCursor();
    m_keptAnchor = ToDisplay(cursor.anchor());
    m_keptCaret = ToDisplay(cursor.position());
    m_nKeptTop = TopLine();
    m_bRebuilding = true;
    m_view.document()->clear();
    m_page = {};
    m_bRebuilding = false;
}

void CIncomingPane::Appended() {
    if (!HasPage()) return;  // hidden: the page is built when the window is shown
    const std::size_t hi = DisplayEnd();
    // The page reached the end of the log when its last line was the log's open line.
    const bool reachedEnd = m_page.m_nEnd == m_nSeenEnd;
    m_nSeenEnd = hi;
    if (m_log.DropCount() != m_nSeenDrops) {
        m_nSeenDrops = m_log.DropCount();
        // Lines of the page may be gone (or the first kept one cut): build it anew where
        // the view is, at the top when the lines in view went. A page that begins after
        // the first kept line is as it was.
        if (m_page.m_nFirst <= m_log.FirstLine() + 1) {
            Rebuild(TopLine());
            return;
        }
    }
    if (!reachedEnd) return;
    // The line that was open (empty) takes the new text, and the lines after it follow.
    const std::size_t from = m_page.m_nEnd - 1;
    const QString text = JoinLines(from, hi);
    // The open line was counted as an empty one; it is counted again with its text.
    m_page.m_nCost -= kLineBytes;
    for (std::size_t line = from; line < hi; ++line) m_page.m_nCost += LineCost(line);
    m_bRebuilding = true;
    // A cursor of our own at the end. The caret stays where it was even when it was at the
    // end (Qt would carry it along), and so does the view.
    const int anchor = m_view.textCursor().anchor();
    const int position = m_view.textCursor().position();
    const int vertical = m_view.verticalScrollBar()->value();
    const int horizontal = m_view.horizontalScrollBar()->value();
    QTextCursor at(m_view.document());
    at.movePosition(QTextCursor::End);
    at.insertText(text);
    if (m_view.textCursor().position() != position || m_view.textCursor().anchor() != anchor) {
        QTextCursor kept(m_view.document());
        kept.setPosition(anchor);
        kept.setPosition(position, QTextCursor::KeepAnchor);
        m_view.setTextCursor(kept);
    }
    m_view.verticalScrollBar()->setValue(vertical);
    m_view.horizontalScrollBar()->setValue(horizontal);
    m_page.m_nEnd = hi;
    m_bRebuilding = false;
    if (m_page.m_nCost > kPageBytes + kPageBytes / 4) {
        Rebuild(TopLine());  // ends the page below the view, so later replies cost nothing
    }
}

void CIncomingPane::FollowView() {
    if (m_bRebuilding || m_bFollowQueued) return;
    m_bFollowQueued = true;
    // After Qt has finished the scroll that moved the view.
    QTimer::singleShot(0, this, [this] {
        m_bFollowQueued = false;
        if (!HasPage()) return;
        const std::size_t top = TopLine();
        const std::size_t bottom = top + static_cast<std::size_t>(Rows());
        const bool nearTop = m_page.m_nFirst > DisplayFirst() && top < m_page.m_nFirst + kEdgeLines;
        const bool nearEnd = m_page.m_nEnd < DisplayEnd() && m_page.m_nEnd < bottom + kEdgeLines;
        if (!nearTop && !nearEnd) return;
        const CPage page = PageAround(top);
        if (page.m_nFirst != m_page.m_nFirst || page.m_nEnd != m_page.m_nEnd) Rebuild(top, page);
    });
}

void CIncomingPane::StepPastEdge(int rows) {
    // Only a page cut short by long lines has no room left for the step.
    const int block = m_view.textCursor().blockNumber();
    const int blocks = m_view.document()->blockCount();
    const std::size_t top = TopLine();
    if (rows > 0 && block + rows >= blocks && m_page.m_nEnd < DisplayEnd()) {
        Rebuild(top + static_cast<std::size_t>(rows));
    } else if (rows < 0 && block + rows < 0 && m_page.m_nFirst > DisplayFirst()) {
        const auto back = static_cast<std::size_t>(-rows);
        Rebuild(top > back ? top - back : 0);
    }
}

bool CIncomingPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_view) {
        switch (event->type()) {
            case QEvent::Show:
                Rebuild(TopLine());
                return false;
            case QEvent::Hide:
                Release();
                return false;
            case QEvent::Resize:
                FollowView();
                return false;
            case QEvent::KeyPress:
                return OnKey(*static_cast<QKeyEvent*>(event));
            default:
                return false;
        }
    }
    if (watched == m_view.viewport() && event->type() == QEvent::Wheel && HasPage()) {
        // At the page's edge the wheel moves the page, in the field's own steps of 3 lines.
        const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
        const QScrollBar* bar = m_view.verticalScrollBar();
        if (dy < 0 && bar->value() == bar->maximum() && m_page.m_nEnd < DisplayEnd()) {
            Rebuild(TopLine() + 3);
            return true;
        }
        if (dy > 0 && bar->value() == 0 && m_page.m_nFirst > DisplayFirst()) {
            Rebuild(TopLine() > 3 ? TopLine() - 3 : 0);
            return true;
        }
    }
    return false;
}

bool CIncomingPane::OnKey(const QKeyEvent& key) {
    if (!HasPage()) return false;
    const bool ctrl = key.modifiers() & Qt::ControlModifier;
    if (ctrl && (key.key() == Qt::Key_Home || key.key() == Qt::Key_End)) {
        // The start and the end of the log, not of the page.
        const bool home = key.key() == Qt::Key_Home;
        const auto rows = static_cast<std::size_t>(Rows());
        const std::size_t lastTop = DisplayEnd() > rows ? DisplayEnd() - rows : 0;
        Rebuild(home ? DisplayFirst() : std::max(DisplayFirst(), lastTop));
        QTextCursor cursor = m_view.textCursor();
        cursor.movePosition(home ? QTextCursor::Start : QTextCursor::End,
                            key.modifiers() & Qt::ShiftModifier ? QTextCursor::KeepAnchor
                                                                : QTextCursor::MoveAnchor);
        m_view.setTextCursor(cursor);
        m_view.ensureCursorVisible();
        return true;
    }
    const int page = std::max(1, Rows() - 1);
    switch (key.key()) {
        case Qt::Key_Down:
            StepPastEdge(1);
            break;
        case Qt::Key_Up:
            StepPastEdge(-1);
            break;
        case Qt::Key_PageDown:
            StepPastEdge(page);
            break;
        case Qt::Key_PageUp:
            StepPastEdge(-page);
            break;
        default:
            break;
    }
    return false;  // the field moves the caret as usual
}
