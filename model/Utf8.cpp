// UTF-8, one character at a time.
#include "model/Utf8.h"

// Reads UTF-8 strictly, one character per call, and writes a character as percent escapes. The
// caller must pass an index below the size, since the first byte is read unchecked. A failed
// decode moves the index by one byte, so loops progress and resume at the next byte; NextUtf8
// turns that failure into U+FFFD.
bool DecodeUtf8(std::string_view s, std::size_t& i, char32_t& ch) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    int more = 0;
    if (b < 0x80) {
        ++i;
        ch = b;
        return true;
    } else if (b >= 0xC2 && b <= 0xDF) {
        more = 1;
        ch = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        more = 2;
        ch = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        more = 3;
        ch = b & 0x07;
    } else {
        ++i;
        return false;
    }
    for (int k = 1; k <= more; ++k) {
        // A cut-off or broken sequence gives up only its lead byte: in E2 41 the 41 is still read
        // as 'A'.
        if (i + k >= s.size() || (byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return false;
        }
        // E2 82 AC grows from 0x2 to 0x82 to 0x20AC.
        ch = (ch << 6) | (byte(i + k) & 0x3F);
    }
    // Rejects overlong forms the lead byte lets through: E0 80 80 gives 0, below 0x800.
    const char32_t least = more == 1 ? 0x80 : more == 2 ? 0x800 : 0x10000;
    if (ch < least || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
        ++i;
        return false;
    }
    i += static_cast<std::size_t>(more) + 1;
    return true;
}

char32_t NextUtf8(std::string_view s, std::size_t& i) {
    char32_t ch = 0;
    return DecodeUtf8(s, i, ch) ? ch : 0xFFFD;
}

void AppendPercentUtf8(std::string& out, char32_t ch) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Surrogates and values past U+10FFFF have no UTF-8 form, so they come out as %EF%BF%BD.
    if ((ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF) ch = 0xFFFD;
    unsigned char utf8[4];
    int n = 0;
    if (ch < 0x80) {
        utf8[n++] = static_cast<unsigned char>(ch);
    } else if (ch < 0x800) {
        utf8[n++] = static_cast<unsigned char>(0xC0 | (ch >> 6));
        utf8[n++] = static_cast<unsigned char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        utf8[n++] = static_cast<unsigned char>(0xE0 | (ch >> 12));
        utf8[n++] = static_cast<unsigned char>(0x80 | ((ch >> 6) & 0x3F));
        utf8[n++] = static_cast<unsigned char>(0x80 | (ch & 0x3F));
    } else {
        utf8[n++] = static_cast<unsigned char>(0xF0 | (ch >> 18));
        utf8[n++] = static_cast<unsigned char>(0x80 | ((ch >> 12) & 0x3F));
        utf8[n++] = static_cast<unsigned char>(0x80 | ((ch >> 6) & 0x3F));
        utf8[n++] = static_cast<unsigned char>(0x80 | (ch & 0x3F));
    }
    for (int k = 0; k < n; ++k) {
        out += '%';
        out += kHex[utf8[k] >> 4];
        out += kHex[utf8[k] & 0x0F];
    }
}
