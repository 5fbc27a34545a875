// Tokenising of resource lines.
#include "platform/TemplateLexer.h"

// Both lists grow together, so quoted[i] always describes tokens[i]: `5 "a b"` gives the tokens 5
// and a b with the flags false and true. After a failure they still hold the tokens read before
// the fault.
bool CTemplateLexer::Split(const QString& line, QStringList& tokens, QList<bool>& quoted,
                           QString& error) {
    tokens.clear();
    quoted.clear();
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        const QChar c = line.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Tested only where a token could begin: `a #b` ends after a, while `a#b` stays one word.
        if (c == u'#') {
            break;
        }
        if (c == u'"') {
            QString text;
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar d = line.at(i++);
                if (d == u'"') {
                    closed = true;
                    break;
                }
                if (d != u'\\') {
                    text.append(d);
                    continue;
                }
                // A backslash at the very end leaves `closed` false, so it is reported as a
                // missing quote.
                if (i >= n) {
                    break;
                }
                const QChar e = line.at(i++);
                if (e == u'"' || e == u'\\') {
                    text.append(e);
                } else if (e == u'n') {
                    text.append(u'\n');
                } else if (e == u'r') {
                    text.append(u'\r');
                } else if (e == u't') {
                    text.append(u'\t');
                } else {
                    error = QStringLiteral("unknown escape \\%1").arg(e);
                    return false;
                }
            }
            if (!closed) {
                error = QStringLiteral("text without closing quote");
                return false;
            }
            // An empty text "" still counts as a token.
            tokens.append(text);
            quoted.append(true);
            continue;
        }
        const qsizetype start = i;
        // A quote also ends a word, so `ab"c"` gives two tokens.
        while (i < n && !line.at(i).isSpace() && line.at(i) != u'"') {
            ++i;
        }
        tokens.append(line.mid(start, i - start));
        quoted.append(false);
    }
    return true;
}

bool CTemplateLexer::ToInt(const QString& token, int& value) {
    bool ok = false;
    // On failure, including a number beyond the range of int, `value` becomes 0.
    value = token.toInt(&ok, 10);
    return ok;
}

bool CTemplateLexer::ForEachLine(const QByteArray& text, const LineHandler& handle,
                                 QString& error) {
    // The \r of a CRLF file stays on its line, where Split skips it as space.
    const QStringList lines = QString::fromUtf8(text).split(u'\n');
    QStringList tokens;
    QList<bool> quoted;
    for (qsizetype lineNo = 0; lineNo < lines.size(); ++lineNo) {
        QString why;
        std::optional<QString> refused;
        if (!Split(lines.at(lineNo), tokens, quoted, why)) {
            refused = why;
        } else if (!tokens.isEmpty()) {
            // Blank and comment lines never reach the handler but still count in the line number.
            refused = handle(tokens, quoted);
        }
        if (refused) {
            // The reason goes in last, so a %1 inside it is not replaced.
            error = QStringLiteral("line %1: %2").arg(lineNo + 1).arg(*refused);
            return false;
        }
    }
    return true;
}
