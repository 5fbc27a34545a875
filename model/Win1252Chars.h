// Which character each Windows-1252 byte stands for, and back: the one table of the program,
// shared by the layers without Qt (model/Text) and the Qt edge (platform/Win1252).
#pragma once

#include <array>

namespace Win1252Chars {

// The 32 bytes 0x80..0x9F are where Windows-1252 differs from Latin-1. The five bytes without
// a glyph (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 controls of the same number, so
// every byte survives a round trip.
inline constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

inline constexpr char16_t CharOf(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F ? kHigh[byte - 0x80] : static_cast<char16_t>(byte);
}

// The byte of a character; false when Windows-1252 cannot hold it.
inline constexpr bool ByteOf(char32_t ch, unsigned char& byte) {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) {
        byte = static_cast<unsigned char>(ch);
        return true;
    }
    if (ch <= 0xFF) {
        // Of the C1 controls only the five bytes without a glyph stand for themselves.
        if (ch == 0x81 || ch == 0x8D || ch == 0x8F || ch == 0x90 || ch == 0x9D) {
            byte = static_cast<unsigned char>(ch);
            return true;
        }
        return false;
    }
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == ch) {
            byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

}  // namespace Win1252Chars
