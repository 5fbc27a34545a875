// The command window's incoming pane: shows the reply log in the template's read-only text
// field, whose document holds only a page of lines around the view while the window is
// shown, and nothing while it is hidden; never the whole log (Qt's text document costs
// several hundred bytes a line). The page follows the view as the user scrolls; caret,
// selection and copying work as in any read-only text field, within the page.
#pragma once

#include <QObject>
#include <QString>

#include <cstddef>

class CReplyLog;
class QKeyEvent;
class QPlainTextEdit;

class CIncomingPane : public QObject {
    Q_OBJECT

public:
    // What the page's document may cost, as Qt's text document takes it (measured: about
    // kLineBytes a line and two bytes a character). The lines in view are always there
    // whole. A session of some ten thousand short replies fits in one page, so it can be
    // read, selected and copied at once; the document goes when the window is hidden.
    static constexpr std::size_t kPageBytes = 16u << 20;
    static constexpr std::size_t kLineBytes = 500;
    // A line is shown up to this many characters: the longest reply the connection passes
    // on, so no reply is cut; a longer line (of replies with no line break in them) would
    // only cost Qt's layout dearly.
    static constexpr std::size_t kMaxLineChars = 64 * 1024;
    // The view coming this close to an edge of the page moves the page.
    static constexpr std::size_t kEdgeLines = 100;

    // `note` leads the text once the log has dropped its oldest replies.
    CIncomingPane(const CReplyLog& log, QPlainTextEdit& view, QString note,
                  QObject* parent = nullptr);

    // Shows the log anew, keeping the view where it is.
    void Refresh();
    // The log has grown (and may have dropped its oldest replies): the page takes the new
    // lines when it reaches the end of the log. Neither the view nor the caret moves.
    void Appended();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct CPagePos {
        std::size_t m_nLine = 0;
        int m_iColumn = 0;
    };
    // Display lines [m_nFirst, m_nEnd) in the document, and what they cost.
    struct CPage {
        std::size_t m_nFirst = 0;
        std::size_t m_nEnd = 0;
        std::size_t m_nCost = 0;
    };

    // Display lines: the note (when shown) is line FirstLine() of the log, log line n is
    // display line n + 1, so both keep their numbers while the log drops from its front.
    std::size_t DisplayFirst() const;
    std::size_t DisplayEnd() const;
    bool IsNote(std::size_t line) const;
    QString DisplayLine(std::size_t line) const;
    std::size_t LineCost(std::size_t line) const;
    // Display lines [first, end) joined by LF.
    QString JoinLines(std::size_t first, std::size_t end) const;

    CPagePos ToDisplay(int position) const;
    int ToPage(const CPagePos& pos) const;

    int Rows() const;
    bool HasPage() const;
    std::size_t TopLine() const;
    // The page that shows `top` at the view's top, with lines around it as far as the log
    // and kPageBytes allow, and what it costs.
    CPage PageAround(std::size_t top) const;
    void Rebuild(std::size_t top);
    void Rebuild(std::size_t top, const CPage& page);
    // Hidden: the document is emptied; the view's place and the caret are kept for the next
    // showing.
    void Release();
    // After the view moved: a new page when the view comes near an edge of this one.
    void FollowView();
    // Before a key step that would leave the page: the page moves first.
    void StepPastEdge(int rows);
    // Ctrl+Home and Ctrl+End go to the log's ends; the steps of the other keys may move the
    // page first. True when the key was handled here.
    bool OnKey(const QKeyEvent& key);

    const CReplyLog& m_log;
    QPlainTextEdit& m_view;
    QString m_strNote;
    CPage m_page;
    // While hidden (no page): the view's top line, the caret and the selection's anchor.
    std::size_t m_nKeptTop = 0;
    CPagePos m_keptCaret;
    CPagePos m_keptAnchor;
    std::size_t m_nSeenDrops = 0;  // the log's drop count the page was built with
    std::size_t m_nSeenEnd = 0;    // the log's end (display line) as the page last saw it
    bool m_bRebuilding = false;
    bool m_bFollowQueued = false;
};
