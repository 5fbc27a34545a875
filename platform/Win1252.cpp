// Windows-1252 <-> QString with a table of our own; one pass over the text either way.
#include "platform/Win1252.h"

#include <array>

#include "model/Utf8.h"
#include "model/Win1252Chars.h"

namespace {

// Decoding is a lookup in a table filled at compile time from Win1252Chars::CharOf; encoding asks
// Win1252Chars::ByteOf, character by character. Both encoders step through the text with NextChar,
// so a surrogate pair is judged as one character. They differ at a character without a byte:
// FromQString gives up and reports it, FromQStringPercentEncoded writes it as percent-encoded
// UTF-8 and goes on.
constexpr std::array<char16_t, 256> MakeTable() {
    std::array<char16_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        table[i] = Win1252Chars::CharOf(static_cast<unsigned char>(i));
    }
    return table;
}

constexpr std::array<char16_t, 256> kTable = MakeTable();

// Decodes one character at i (a surrogate pair counts as one) and moves i past it.
char32_t NextChar(QStringView text, qsizetype& i) {
    const char16_t unit = text[i].unicode();
    ++i;
    // i already stands past the unit, so the bound is tested before text[i] is read. A high
    // surrogate that ends the text, or has no low one after it, is returned as it is.
    if (QChar::isHighSurrogate(unit) && i < text.size() &&
        QChar::isLowSurrogate(text[i].unicode())) {
        const char16_t low = text[i].unicode();
        ++i;
        return QChar::surrogateToUcs4(unit, low);
    }
    return unit;
}

}  // namespace

namespace Win1252 {

char16_t CharOf(unsigned char byte) {
    return kTable[byte];
}

bool ByteOf(char32_t ch, unsigned char& byte) {
    return Win1252Chars::ByteOf(ch, byte);
}

QString ToQString(std::string_view bytes) {
    // Each byte gives exactly one UTF-16 unit, so the loop below overwrites every uninitialized
    // unit.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const char c : bytes) {
        *out++ = kTable[static_cast<unsigned char>(c)];
    }
    return text;
}

CEncodeResult FromQString(QStringView text) {
    CEncodeResult result;
    // No character needs more bytes than it has UTF-16 units, so n cannot pass this size; the last
    // resize cuts off what surrogate pairs leave over.
    result.bytes.resize(static_cast<size_t>(text.size()));
    size_t n = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {  // the common case, without a call
            result.bytes[n++] = static_cast<char>(unit);
            ++i;
            continue;
        }
        const qsizetype at = i;
        const char32_t ch = NextChar(text, i);
        unsigned char byte = 0;
        if (!ByteOf(ch, byte)) {
            result.ok = false;
            result.bytes.clear();
            result.badIndex = at;
            result.badChar = ch;
            return result;
        }
        result.bytes[n++] = static_cast<char>(byte);
    }
    result.bytes.resize(n);
    return result;
}

std::string FromQStringPercentEncoded(QStringView text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    qsizetype i = 0;
    while (i < text.size()) {
        const char32_t ch = NextChar(text, i);
        unsigned char byte = 0;
        if (ByteOf(ch, byte)) {
            out += static_cast<char>(byte);
        } else {
            AppendPercentUtf8(out, ch);
        }
    }
    return out;
}

}  // namespace Win1252
