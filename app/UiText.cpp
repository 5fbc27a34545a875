// The main window's values in messages, and its save failure.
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

std::string Number(std::size_t n) {
    return std::to_string(n);
}

CText SystemText(const std::string& utf8) {
    return CText::Value(Text(utf8.c_str()));
}

CText SaveFailure(const CSaveResult& failure) {
    return KX_TR(
               "Die Datei „%1“ konnte nicht gespeichert werden:\n%2\n\nDie bisherige Datei ist "
               "unverändert.")
        .Arg(PathText(failure.m_strPath))
        .Arg(SystemText(failure.m_strError));
}

}  // namespace UiText
