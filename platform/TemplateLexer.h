// Splits one line of a resource file (dialog template, menu, strings) into words and quoted
// texts. Shared by the three readers so they agree on quoting and escapes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class CTemplateLexer {
public:
    // Splits `line` (already decoded from UTF-8). A quoted text becomes one token with its
    // escapes (\" \\ \n \r \t) resolved; `quoted` says which tokens were quoted. A '#'
    // outside quotes ends the line. False, with `error` set, for an unterminated text or an
    // unknown escape.
    static bool Split(const QString& line, QStringList& tokens, QList<bool>& quoted,
                      QString& error);
    // A whole number in decimal; false for anything else.
    static bool ToInt(const QString& token, int& value);

    // Takes one split line that is not empty; returns the reason it is refused, or nothing.
    using LineHandler =
        std::function<std::optional<QString>(const QStringList& tokens, const QList<bool>& quoted)>;
    // Decodes `text` from UTF-8, splits it line by line and hands every line with words to
    // `handle`, in order. Stops at the first line the lexer or the handler refuses, with
    // `error` set to "line <n>: <reason>" (counted from 1), and returns false.
    static bool ForEachLine(const QByteArray& text, const LineHandler& handle, QString& error);
};
