// The texts the user reads: their German form. The translations are the Qt edge's.
#include "model/Text.h"

#include <string_view>
#include <utility>

#include "model/Win1252Chars.h"

namespace {

// One character of UTF-8 at `i`, which moves past it; U+FFFD for a byte that begins no
// character (the catalog's check refuses such texts, so this is only a safe way out).
char32_t NextUtf8(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    int more = 0;
    char32_t ch = 0;
    if (b < 0x80) {
        ++i;
        return b;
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
        return 0xFFFD;
    }
    for (int k = 1; k <= more; ++k) {
        if (i + k >= s.size() || (byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        ch = (ch << 6) | (byte(i + k) & 0x3F);
    }
    const char32_t least = more == 1 ? 0x80 : more == 2 ? 0x800 : 0x10000;
    if (ch < least || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<std::size_t>(more) + 1;
    return ch;
}

void AppendPercentUtf8(std::string& out, char32_t ch) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    unsigned char utf8[4];
    int n = 0;
    if (ch < 0x800) {
        utf8[n++] = static_cast<unsigned char>(0xC0 | (ch >> 6));
    } else if (ch < 0x10000) {
        utf8[n++] = static_cast<unsigned char>(0xE0 | (ch >> 12));
        utf8[n++] = static_cast<unsigned char>(0x80 | ((ch >> 6) & 0x3F));
    } else {
        utf8[n++] = static_cast<unsigned char>(0xF0 | (ch >> 18));
        utf8[n++] = static_cast<unsigned char>(0x80 | ((ch >> 12) & 0x3F));
        utf8[n++] = static_cast<unsigned char>(0x80 | ((ch >> 6) & 0x3F));
    }
    utf8[n++] = static_cast<unsigned char>(0x80 | (ch & 0x3F));
    for (int k = 0; k < n; ++k) {
        out += '%';
        out += kHex[utf8[k] >> 4];
        out += kHex[utf8[k] & 0x0F];
    }
}

// A marked text as the program's bytes. A character Windows-1252 lacks (which the catalog's
// check refuses in a German text) is written as its UTF-8 in %XX form, never as "?".
std::string Win1252OfUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const char32_t ch = NextUtf8(utf8, i);
        unsigned char b = 0;
        if (Win1252Chars::ByteOf(ch, b)) {
            out += static_cast<char>(b);
        } else {
            AppendPercentUtf8(out, ch);
        }
    }
    return out;
}

void AppendGerman(const CText::CPart& part, std::string& out) {
    if (part.m_pszSource == nullptr) {
        out += part.m_strValue;
        return;
    }
    const std::string pattern = Win1252OfUtf8(part.m_pszSource);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const int n = i + 1 < pattern.size() ? TextPattern::PlaceholderNumber(
                                                   static_cast<unsigned char>(pattern[i]),
                                                   static_cast<unsigned char>(pattern[i + 1]))
                                             : 0;
        if (n > 0 && static_cast<std::size_t>(n) <= part.m_args.size()) {
            out += part.m_args[static_cast<std::size_t>(n) - 1].German();
            ++i;
        } else {
            out += pattern[i];
        }
    }
}

}  // namespace

CText CSource::Arg(std::string value) const {
    return CText(*this).Arg(std::move(value));
}

CText CSource::Arg(const CText& text) const {
    return CText(*this).Arg(text);
}

std::string CSource::German() const {
    return Win1252OfUtf8(m_pszUtf8);
}

CText::CText(CSource source) {
    CPart part;
    part.m_pszSource = source.m_pszUtf8 != nullptr ? source.m_pszUtf8 : "";
    m_parts.push_back(std::move(part));
}

CText CText::Value(std::string bytes) {
    CText text;
    CPart part;
    part.m_strValue = std::move(bytes);
    text.m_parts.push_back(std::move(part));
    return text;
}

CText& CText::Arg(std::string value) & {
    return Arg(Value(std::move(value)));
}

CText& CText::Arg(const CText& text) & {
    if (!m_parts.empty() && m_parts.back().m_pszSource != nullptr) {
        m_parts.back().m_args.push_back(text);
    } else {
        // No marked text to take it: it follows, so it is not lost.
        *this += text;
    }
    return *this;
}

CText&& CText::Arg(std::string value) && {
    Arg(std::move(value));
    return std::move(*this);
}

CText&& CText::Arg(const CText& text) && {
    Arg(text);
    return std::move(*this);
}

CText& CText::operator+=(const CText& more) {
    m_parts.insert(m_parts.end(), more.m_parts.begin(), more.m_parts.end());
    return *this;
}

std::string CText::German() const {
    std::string out;
    for (const CPart& part : m_parts) {
        AppendGerman(part, out);
    }
    return out;
}
