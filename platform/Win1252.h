// Windows-1252 <-> QString: every text inside the program is Windows-1252 bytes, and this is
// where it meets Qt. Our own 256-entry table, so the result never depends on ICU.
#pragma once

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

namespace Win1252 {

// The outcome of turning a QString into bytes. On failure `bytes` stays empty, so no caller
// can write a half-converted or "?"-patched text by accident.
struct CEncodeResult {
    bool ok = true;
    std::string bytes;
    // First character that has no byte: its index in the QString (UTF-16 units) and its code
    // point (a lone surrogate is reported as itself). -1 and 0 when ok.
    qsizetype badIndex = -1;
    char32_t badChar = 0;
};

// The character of every byte. The five bytes without a glyph (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// become the C1 controls of the same number, so every byte survives a round trip.
char16_t CharOf(unsigned char byte);

// The byte of a character; false when Windows-1252 cannot hold it.
bool ByteOf(char32_t ch, unsigned char& byte);

// Never fails: every byte has a character.
QString ToQString(std::string_view bytes);

// Fails on the first character that Windows-1252 cannot hold.
CEncodeResult FromQString(QStringView text);

// For URLs (e.g. from the clipboard): characters Windows-1252 holds become their byte, every
// other one is written as its UTF-8 bytes in %XX form. Never fails; a lone surrogate, which
// has no UTF-8 form, is written as U+FFFD.
std::string FromQStringPercentEncoded(QStringView text);

}  // namespace Win1252
