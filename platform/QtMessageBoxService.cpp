// QMessageBox behind the message box service.
#include "platform/QtMessageBoxService.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>
#include <optional>

#include "platform/ProgramEnd.h"
#include "platform/Win1252.h"

namespace {

// Room a box needs beside its text: title bar, margins, the button row.
constexpr int kReservedHeight = 220;
// Even on a tall screen a box shows no more rows than this; the rest is under "Details".
constexpr int kMaxRows = 25;

// Puts a zero-width space into every word wherever it grows wider than `width`, so that the
// box can wrap it: for one word wider than it can wrap Qt widens the box to the screen's edge
// and past it by its frame.
QString BreakLongWords(const QString& text, const QFontMetrics& fm, int width) {
    QString out;
    out.reserve(text.size() + text.size() / 32);
    int run = 0;  // width since the last place the line may break
    for (const QChar c : text) {
        if (c == u' ' || c == u'\n' || c == u'\t') {
            run = 0;
        } else {
            const int advance = fm.horizontalAdvance(c);
            if (run > 0 && run + advance > width) {
                out += QChar(0x200B);
                run = 0;
            }
            run += advance;
        }
        out += c;
    }
    return out;
}

struct CFittedText {
    QString m_strShown;
    bool m_bCut = false;
};

// The text as much of it as the box can show on `screen` and keep its buttons in reach: a
// server may send a list of 20,000 users or a word of thousands of characters, and Qt's box
// grows with its text. A text that needs more rows than fit ends with a note; the whole text
// is then the box's detailed text, which scrolls.
CFittedText FitToScreen(const QString& text, const QFont& font, const QScreen* screen) {
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    const QFontMetrics fm(font);
    // The box wraps its text at half the screen (500 px at most) or wider; the icon and the
    // margins take their share of that.
    const int wrapWidth = std::max(120, std::min(available.width() / 2, 500) - 120);
    const int rowHeight = std::max(1, fm.lineSpacing());
    const int maxRows = std::clamp((available.height() - kReservedHeight) / rowHeight, 4, kMaxRows);
    // Rows a line takes once wrapped; generous, as wrapping at blanks leaves ragged ends.
    auto rowsOf = [&](const QString& line) {
        const int width = fm.horizontalAdvance(line);
        return std::max(1, (width * 5 / 4 + wrapWidth - 1) / wrapWidth);
    };
    const QStringList lines = text.split(u'\n');
    int rows = 0;
    for (const QString& line : lines) {
        rows += rowsOf(line);
        if (rows > maxRows) break;
    }
    const int wordWidth = wrapWidth * 4 / 5;
    if (rows <= maxRows) {
        return {BreakLongWords(text, fm, wordWidth), false};
    }
    const QString note =
        QString::fromUtf8(
            "(Gekürzt: Der ganze Text ist %L1 Zeichen in %L2 Zeilen lang; er steht "
            "unter „Details“.)")
            .arg(text.size())
            .arg(lines.size());
    const int rowsForText = maxRows - 1 - rowsOf(note);
    QString shown;
    int used = 0;
    for (const QString& line : lines) {
        const int need = rowsOf(line);
        if (used + need <= rowsForText) {
            shown += line;
            shown += u'\n';
            used += need;
            continue;
        }
        const int left = rowsForText - used;
        if (left > 0) {
            // The part of the line that fills the rows left, wrapped as anywhere.
            shown += fm.elidedText(line, Qt::ElideRight, left * wrapWidth * 4 / 5);
            shown += u'\n';
        }
        break;
    }
    shown = BreakLongWords(shown, fm, wordWidth);
    shown += u'\n';
    shown += note;
    return {shown, true};
}

}  // namespace

int CQtMessageBoxService::Show(const CMessageBoxRequest& request) {
    using B = QMessageBox::StandardButton;
    const int closed = ClosedAnswer(request.m_uType);
    QMessageBox::StandardButtons buttons = B::Ok;
    switch (request.m_uType & MB_TYPEMASK) {
        case MB_OKCANCEL:
            buttons = B::Ok | B::Cancel;
            break;
        case MB_ABORTRETRYIGNORE:
            buttons = B::Abort | B::Retry | B::Ignore;
            break;
        case MB_YESNOCANCEL:
            buttons = B::Yes | B::No | B::Cancel;
            break;
        case MB_YESNO:
            buttons = B::Yes | B::No;
            break;
        case MB_RETRYCANCEL:
            buttons = B::Retry | B::Cancel;
            break;
        default:
            break;
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (request.m_uType & MB_ICONMASK) {
        case MB_ICONERROR:
            icon = QMessageBox::Critical;
            break;
        case MB_ICONQUESTION:
            icon = QMessageBox::Question;
            break;
        case MB_ICONEXCLAMATION:
            icon = QMessageBox::Warning;
            break;
        case MB_ICONINFORMATION:
            icon = QMessageBox::Information;
            break;
        default:
            break;
    }
    const QString text = Win1252::ToQString(request.m_strText);
    QMessageBox box(icon, Win1252::ToQString(request.m_strTitle), QString(), buttons,
                    request.m_pOwner);
    // Texts from the server are shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    const QScreen* screen =
        request.m_pOwner != nullptr ? request.m_pOwner->screen() : QGuiApplication::primaryScreen();
    const CFittedText fitted = FitToScreen(text, box.font(), screen);
    box.setText(fitted.m_strShown);
    if (fitted.m_bCut) {
        box.setDetailedText(text);
    }
    const B escape = closed == IDCANCEL  ? B::Cancel
                     : closed == IDNO    ? B::No
                     : closed == IDABORT ? B::Abort
                                         : B::Ok;
    box.setEscapeButton(escape);
    if ((request.m_uType & MB_DEFMASK) == MB_DEFBUTTON2) {
        switch (DefaultAnswer(request.m_uType)) {
            case IDNO:
                box.setDefaultButton(B::No);
                break;
            case IDCANCEL:
                box.setDefaultButton(B::Cancel);
                break;
            case IDRETRY:
                box.setDefaultButton(B::Retry);
                break;
            default:
                break;
        }
    }
    const std::optional<int> chosen = CProgramEnd::RunModal(box);
    if (!chosen) {
        return closed;  // the program ends: as if the box had been closed
    }
    switch (*chosen) {
        case B::Ok:
            return IDOK;
        case B::Cancel:
            return IDCANCEL;
        case B::Abort:
            return IDABORT;
        case B::Retry:
            return IDRETRY;
        case B::Ignore:
            return IDIGNORE;
        case B::Yes:
            return IDYES;
        case B::No:
            return IDNO;
        default:
            return closed;
    }
}
