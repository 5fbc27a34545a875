// The texts the user reads: their German form. The translations are the Qt edge's.
#include "model/Text.h"

#include <string_view>
#include <utility>

#include "model/Utf8.h"
#include "model/Win1252Chars.h"

namespace {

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
