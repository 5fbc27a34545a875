// The main window's message texts.
#include "app/UiText.h"

#include <QByteArray>
#include <QFile>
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
    const std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out = n < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
        out += digits[i];
    }
    return out;
}

std::string SaveFailure(const CSaveResult& failure) {
    return Format(
        "Die Datei „%s“ konnte nicht gespeichert werden:\n%s\n\nDie bisherige Datei ist "
        "unverändert.",
        PathText(failure.m_strPath), Text(failure.m_strError.c_str()));
}

}  // namespace UiText
