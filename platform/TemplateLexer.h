// Splits one line of a resource file (dialog template, menu, strings) into words and quoted
// texts. Shared by the three readers so they agree on quoting and escapes.
#pragma once

#include <QString>
#include <QStringList>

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
};
