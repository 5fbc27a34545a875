// The main window's message texts.
#include "app/UiText.h"

#include <QByteArray>
#include <QFile>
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

std::string Format(const char* utf8, const std::string& a, const std::string& b) {
    std::string out;
    const std::string f = Text(utf8);
    int arg = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == 's') {
            out += arg++ == 0 ? a : b;
            ++i;
        } else {
            out += f[i];
        }
    }
    return out;
}

std::string Number(std::size_t n) {
    return std::to_string(n);
}

std::string Grouped(long long n) {
    const bool negative = n < 0;
    // As unsigned, so that the smallest number has its digits too.
    unsigned long long u =
        negative ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    std::string digits = std::to_string(u);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
        out += digits[i];
    }
    return negative ? "-" + out : out;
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
    if (value < 99.95) {
        std::snprintf(text, sizeof text, "%.1f", value);
        for (char* c = text; *c != '\0'; ++c) {
            if (*c == '.') *c = ',';
        }
    } else {
        std::snprintf(text, sizeof text, "%.0f", value);
    }
    return sign + text + " " + kUnits[unit];
}

std::string SaveFailure(const CSaveResult& failure) {
    return Format(
        "Die Datei „%s“ konnte nicht gespeichert werden:\n%s\n\nDie bisherige Datei ist "
        "unverändert.",
        PathText(failure.m_strPath), Text(failure.m_strError.c_str()));
}

}  // namespace UiText
