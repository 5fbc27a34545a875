// The main window's values in messages, and its save failure.
#include "app/UiText.h"

#include <QByteArray>
#include <QFile>
#include <QLocale>
#include <QString>

#include "model/Stores.h"
#include "platform/Win1252.h"

namespace UiText {

std::string Text(const char* utf8) {
    return Win1252::FromQStringPercentEncoded(QString::fromUtf8(utf8));
}

std::string PathText(const std::string& nativePath) {
    return Win1252::FromQStringPercentEncoded(
        QFile::decodeName(QByteArray::fromStdString(nativePath)));
}

std::string Number(std::size_t n) {
    return std::to_string(n);
}

CText SystemText(const std::string& utf8) {
    return CText::Value(Text(utf8.c_str()));
}

std::string Grouped(long long n) {
    const QLocale locale;
    QChar separator = u'.';  // German, the source, also when no language was installed
    if (locale.language() != QLocale::C) {
        separator = locale.groupSeparator().isEmpty() ? QChar() : locale.groupSeparator().at(0);
        unsigned char byte = 0;
        // A separator the program's bytes cannot hold (a narrow no-break space) is a
        // no-break space.
        if (!separator.isNull() && !Win1252::ByteOf(separator.unicode(), byte)) {
            separator = QChar(0x00A0);
        }
    }
    const std::string digits = std::to_string(n < 0 ? -n : n);
    QString out = n < 0 ? QStringLiteral("-") : QString();
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0 && !separator.isNull()) out += separator;
        out += QLatin1Char(digits[i]);
    }
    return Text(out.toUtf8().constData());
}

CText SaveFailure(const CSaveResult& failure) {
    return KX_TR(
               "Die Datei „%1“ konnte nicht gespeichert werden:\n%2\n\nDie bisherige Datei ist "
               "unverändert.")
        .Arg(PathText(failure.m_strPath))
        .Arg(SystemText(failure.m_strError));
}

}  // namespace UiText
