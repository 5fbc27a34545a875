// The texts the user reads, on their way from the code to the window. They are written in
// German, in UTF-8, and marked for the catalog of translations:
//
//     KX_TR("Verbindung geschlossen")
//     KX_TR("Die Datei „%1“ konnte nicht gelesen werden:\n%2").Arg(path).Arg(reason)
//
// The mark is the literal itself: nothing is looked up or copied where it stands, so the
// layers without Qt (model, net) mark their texts at no cost. A CText carries the German
// texts and the values that go into them (%1 to %9) to the Qt edge, where
// platform/Translation shows it in the user's language; values (file names, numbers, what
// the server said) are never translated. The catalog (translations/kavex_<language>.ts) is
// made from the marks and the templates in res/; the README's "Languages" says how.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CText;

// A German text of ours, marked for the catalog (see KX_TR). Costs a pointer.
struct CSource {
    const char* m_pszUtf8 = "";

    // KX_TR("...").Arg(x): the text with the value of its %1.
    template <std::size_t N>
    CText Arg(const char (&)[N]) const;  // refused, as CText::Arg
    CText Arg(std::string value) const;
    CText Arg(const CText& text) const;
    // The text as the program's bytes (Windows-1252), as a German desktop shows it.
    std::string German() const;
};

// Marks a German text (a string literal in UTF-8) for the catalog. The extraction looks for
// exactly this name followed by string literals, so the text must stand here, not in a
// variable: `constexpr CSource kText = KX_TR("...");` is the way to name one.
#define KX_TR(utf8) (::CSource{utf8})

class CText {
public:
    // One part: a text of ours with the values of its placeholders, or a value.
    struct CPart {
        const char* m_pszSource = nullptr;  // a marked text (UTF-8); nullptr: a value
        std::string m_strValue;             // the value (Windows-1252), shown as it is
        std::vector<CText> m_args;          // a marked text's values, for %1, %2, ...
    };

    CText() = default;
    CText(CSource source);  // NOLINT: implicit, so a marked text goes where a CText is asked
    // A bare literal is refused at compile time: a text the user reads is marked, so the
    // catalog knows it, and a value is said to be one.
    template <std::size_t N>
    CText(const char (&)[N]) {
        static_assert(N == 0,
                      "mark a text the user reads with KX_TR(\"...\") (it then gets its "
                      "translation), or pass a value as CText::Value(...)");
    }

    // A value: a file name, a number, a server's reply, a system's message. Windows-1252.
    static CText Value(std::string bytes);

    // The value of the next placeholder (%1, then %2, ...) of the last marked text.
    // A bare literal is refused here too: KX_TR("...") for a text of ours, std::string for
    // a value.
    template <std::size_t N>
    CText& Arg(const char (&)[N]) {
        static_assert(N == 0,
                      "a literal as a value: mark a text of ours with KX_TR(\"...\"), or pass a "
                      "value as std::string");
        return *this;
    }
    CText& Arg(std::string value) &;
    CText& Arg(const CText& text) &;
    CText&& Arg(std::string value) &&;
    CText&& Arg(const CText& text) &&;

    // The texts one after the other.
    CText& operator+=(const CText& more);
    friend CText operator+(CText a, const CText& b) { return a += b; }

    bool Empty() const { return m_parts.empty(); }
    const std::vector<CPart>& Parts() const { return m_parts; }

    // The whole text in German, as the program's bytes (Windows-1252): what a German desktop
    // shows, and what the records of tests compare.
    std::string German() const;

private:
    std::vector<CPart> m_parts;
};

template <std::size_t N>
CText CSource::Arg(const char (&literal)[N]) const {
    return CText(*this).Arg(literal);
}

namespace TextPattern {

// The number (1 to 9) of the placeholder that the characters `c` and `next` make, or 0.
// Only "%1" to "%9" are placeholders; every other '%' is a character of the text.
inline constexpr int PlaceholderNumber(char32_t c, char32_t next) {
    return c == U'%' && next >= U'1' && next <= U'9' ? static_cast<int>(next - U'0') : 0;
}

}  // namespace TextPattern
