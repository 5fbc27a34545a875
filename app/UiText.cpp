// The main window's values in messages, and its save failure.
#include "app/UiText.h"

#include <QByteArray>
#include <QFile>
#include <QLocale>
#include <QString>

#include <cstdio>
#include <iterator>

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

namespace {

// The language's mark between the thousands, or its decimal mark (`decimal`): the locale
// CTranslation installed, German when none was. A mark the program's bytes cannot hold (a
// narrow no-break space) is a no-break space.
QChar NumberMark(bool decimal) {
    const QLocale locale;
    if (locale.language() == QLocale::C) return decimal ? u',' : u'.';
    const QString mark = decimal ? locale.decimalPoint() : locale.groupSeparator();
    if (mark.isEmpty()) return QChar();
    unsigned char byte = 0;
    return Win1252::ByteOf(mark.at(0).unicode(), byte) ? mark.at(0) : QChar(0x00A0);
}

std::string Bytes(const QString& text) {
    return Win1252::FromQStringPercentEncoded(text);
}

}  // namespace

std::string Grouped(long long n) {
    const bool negative = n < 0;
    // As unsigned, so that the smallest number has its digits too.
    const unsigned long long u =
        negative ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    const std::string digits = std::to_string(u);
    const QChar separator = NumberMark(false);
    QString out = negative ? QStringLiteral("-") : QString();
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0 && !separator.isNull()) out += separator;
        out += QLatin1Char(digits[i]);
    }
    return Bytes(out);
}

std::string ReadableSize(long long bytes) {
    static const char* const kUnits[] = {"kB", "MB", "GB", "TB"};
    const bool negative = bytes < 0;
    const double magnitude = negative ? -static_cast<double>(bytes) : static_cast<double>(bytes);
    const std::string sign = negative ? "-" : "";
    if (magnitude < 1000) return sign + std::to_string(static_cast<long long>(magnitude)) + " B";
    double value = magnitude / 1000;
    std::size_t unit = 0;
    // Moved up once more where the rounding would show 1000 of a unit.
    while (unit + 1 < std::size(kUnits) && value >= 999.5) {
        value /= 1000;
        ++unit;
    }
    char text[64];
    QString number;
    if (value < 99.95) {
        std::snprintf(text, sizeof text, "%.1f", value);
        number = QString::fromLatin1(text);
        const QChar mark = NumberMark(true);
        number.replace(u'.', mark.isNull() ? QChar(u'.') : mark);
    } else {
        std::snprintf(text, sizeof text, "%.0f", value);
        number = QString::fromLatin1(text);
    }
    return sign + Bytes(number) + " " + kUnits[unit];
}

CText SaveFailure(const CSaveResult& failure) {
    return KX_TR(
               "Die Datei „%1“ konnte nicht gespeichert werden:\n%2\n\nDie bisherige Datei ist "
               "unverändert.")
        .Arg(PathText(failure.m_strPath))
        .Arg(SystemText(failure.m_strError));
}

}  // namespace UiText
