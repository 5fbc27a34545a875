// A lexer of just enough C++ to find the marks: comments, preprocessor lines, string and
// character literals (raw ones too) and pp-numbers are stepped over, so a mark inside any of
// them is no mark.
#include "translations/catalog/SourceScanner.h"

#include <cstdio>
#include <optional>

#include "model/Utf8.h"
#include "model/Win1252Chars.h"

namespace {

// ASCII letters and the underscore alone count. A byte of 0x80 or above, as in a UTF-8 umlaut, is
// no part of a word here, and Run steps over it one byte at a time.
bool IsIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsIdentChar(char c) {
    return IsIdentStart(c) || (c >= '0' && c <= '9');
}

// The value 0 to 15 of a hex digit in either case, or -1 for any other character; the escape loops
// use the sign to find where the digits end.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AppendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

// One pass over one source. Run looks at the character at m_i and hands over to the method for
// that kind of token, which moves m_i past what it consumed. Whoever steps over a line end must
// also raise m_line, or the lines reported after it are wrong. Texts and problems gather in
// m_result, which Run moves out at the end, so an object serves for one Run. The code and the mark
// are views, so what they point to must outlive the object.
class CLexer {
public:
    CLexer(std::string_view code, std::string_view mark) : m_code(code), m_mark(mark) {}

    CScanResult Run() {
        bool lineStart = true;
        while (m_i < m_code.size()) {
            const char c = m_code[m_i];
            if (c == '\n') {
                ++m_line;
                ++m_i;
                lineStart = true;
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++m_i;
                continue;
            }
            // A # opens a directive only while nothing but blanks has come before it on the line;
            // lineStart keeps track of that.
            if (lineStart && c == '#') {
                SkipDirective();
                continue;
            }
            lineStart = false;
            if (SkipComment()) continue;
            // Character literals need reading as well as strings: the quote inside '"' would
            // otherwise open a string and swallow the code after it.
            if (c == '"' || c == '\'') {
                std::string ignored;
                ReadQuoted(ignored, c, false);
                continue;
            }
            // Numbers go before words, so that the letters in 0xFF or 10u are not taken for the
            // start of a word.
            if (c >= '0' && c <= '9') {
                SkipNumber();
                continue;
            }
            if (IsIdentStart(c)) {
                const std::size_t start = m_i;
                while (m_i < m_code.size() && IsIdentChar(m_code[m_i])) ++m_i;
                const std::string_view word = m_code.substr(start, m_i - start);
                // The whole word is compared, so a longer name that merely begins with the mark
                // does not count.
                if (word == m_mark) {
                    ReadMark();
                } else if (m_i < m_code.size() && (m_code[m_i] == '"' || m_code[m_i] == '\'') &&
                           IsPrefix(word)) {
                    std::string ignored;
                    // In a raw literal a backslash is an ordinary character and a quote need not
                    // end it, so it needs its own reader. The R has a meaning before a double
                    // quote alone; character literals have no raw form.
                    if (word.back() == 'R' && m_code[m_i] == '"') {
                        ReadRaw(ignored);
                    } else {
                        ReadQuoted(ignored, m_code[m_i], false);
                    }
                }
                continue;
            }
            ++m_i;
        }
        return std::move(m_result);
    }

private:
    static bool IsPrefix(std::string_view word) {
        for (const char* p : {"u8", "u", "U", "L", "R", "u8R", "uR", "UR", "LR"}) {
            if (word == p) return true;
        }
        return false;
    }

    void Problem(int line, std::string what) {
        m_result.m_problems.push_back({line, std::move(what)});
    }

    // Skipping the whole directive also means that a #define of the mark itself is not read as a
    // use of it. The loop stops at the line end without consuming it, so that Run counts the line
    // and sets lineStart again.
    void SkipDirective() {
        while (m_i < m_code.size() && m_code[m_i] != '\n') {
            // A backslash at the line end carries the directive on, so the body of a macro of
            // several lines is skipped too.
            if (m_code[m_i] == '\\' && m_i + 1 < m_code.size() && m_code[m_i + 1] == '\n') {
                ++m_line;
                m_i += 2;
                continue;
            }
            // A block comment may run over several lines; SkipComment counts them, and the
            // directive goes on after its end.
            if (SkipComment()) continue;
            ++m_i;
        }
    }

    // Returns false with m_i unmoved when no comment starts here, so a division sign is left to
    // the caller. A line comment ends before its line end, which the caller still has to count.
    bool SkipComment() {
        if (m_i + 1 >= m_code.size() || m_code[m_i] != '/') return false;
        if (m_code[m_i + 1] == '/') {
            while (m_i < m_code.size() && m_code[m_i] != '\n') ++m_i;
            return true;
        }
        if (m_code[m_i + 1] == '*') {
            m_i += 2;
            while (m_i < m_code.size() &&
                   !(m_code[m_i] == '*' && m_i + 1 < m_code.size() && m_code[m_i + 1] == '/')) {
                if (m_code[m_i] == '\n') ++m_line;
                ++m_i;
            }
            m_i = std::min(m_i + 2, m_code.size());
            return true;
        }
        return false;
    }

    // The apostrophe belongs to the number: in 1'000 it separates digits, and left to Run it would
    // open a character literal. A sign belongs to it only straight after an exponent letter, as in
    // 1e+5, while 1+5 stops at the plus.
    void SkipNumber() {
        while (m_i < m_code.size()) {
            const char c = m_code[m_i];
            if (IsIdentChar(c) || c == '.' || c == '\'') {
                ++m_i;
            } else if ((c == '+' || c == '-') && m_i > 0 &&
                       (m_code[m_i - 1] == 'e' || m_code[m_i - 1] == 'E' ||
                        m_code[m_i - 1] == 'p' || m_code[m_i - 1] == 'P')) {
                ++m_i;
            } else {
                break;
            }
        }
    }

    // Spaces, line ends and comments.
    void SkipBlank() {
        while (m_i < m_code.size()) {
            const char c = m_code[m_i];
            if (c == '\n') {
                ++m_line;
                ++m_i;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++m_i;
            } else if (!SkipComment()) {
                return;
            }
        }
    }

    // A literal from its opening quote at m_i; its bytes into `out` when `decode`.
    bool ReadQuoted(std::string& out, char quote, bool decode) {
        // The bytes go to `out` in either mode, and Run, which passes false, throws them away;
        // `decode` decides whether a bad literal is reported. The line is kept from the start
        // because a continued literal can end further down. Bytes are appended to what `out`
        // already holds, which is how ReadMark joins adjacent literals.
        const int line = m_line;
        ++m_i;
        while (m_i < m_code.size() && m_code[m_i] != quote) {
            const char c = m_code[m_i];
            // An ordinary literal cannot cross a line end. m_i stays on it, so that the caller's
            // loop counts the line.
            if (c == '\n') {
                if (decode) Problem(line, "a text without its closing quote");
                return false;
            }
            if (c != '\\') {
                out += c;
                ++m_i;
                continue;
            }
            if (m_i + 1 >= m_code.size()) break;
            const char e = m_code[m_i + 1];
            m_i += 2;
            switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'a':
                    out += '\a';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'v':
                    out += '\v';
                    break;
                case '\\':
                case '"':
                case '\'':
                case '?':
                    out += e;
                    break;
                // A backslash before a line end adds nothing to the text, but the line must be
                // counted.
                case '\n':
                    ++m_line;
                    break;  // a continued line
                case 'x': {
                    unsigned value = 0;
                    int digits = 0;
                    // A \x escape takes as many hex digits as follow, as in C++. "\xFCr" gives the
                    // byte FC and an r, but in "\xFCb" the b is a digit too: the value becomes
                    // 0xFCB, more than a byte holds, and is refused. Splitting the literal after
                    // the escape ends the digits.
                    while (m_i < m_code.size() && HexValue(m_code[m_i]) >= 0) {
                        value = value * 16 + static_cast<unsigned>(HexValue(m_code[m_i++]));
                        ++digits;
                    }
                    if (digits == 0 || value > 0xFF) {
                        if (decode) Problem(line, "a \\x escape without its byte");
                        return false;
                    }
                    out += static_cast<char>(value);
                    break;
                }
                case 'u':
                case 'U': {
                    const int digits = e == 'u' ? 4 : 8;
                    char32_t value = 0;
                    for (int k = 0; k < digits; ++k) {
                        if (m_i >= m_code.size() || HexValue(m_code[m_i]) < 0) {
                            if (decode) Problem(line, "a \\u escape without its four digits");
                            return false;
                        }
                        value = value * 16 + static_cast<char32_t>(HexValue(m_code[m_i++]));
                    }
                    AppendUtf8(out, value);
                    break;
                }
                default:
                    if (e >= '0' && e <= '7') {
                        unsigned value = static_cast<unsigned>(e - '0');
                        // An octal escape has at most three digits, the first of them already in
                        // `value`: \101 goes 1, 8, 65 and gives "A".
                        for (int k = 0; k < 2 && m_i < m_code.size() && m_code[m_i] >= '0' &&
                                        m_code[m_i] <= '7';
                             ++k) {
                            value = value * 8 + static_cast<unsigned>(m_code[m_i++] - '0');
                        }
                        out += static_cast<char>(value);
                    } else if (decode) {
                        Problem(line, std::string("an unknown escape \\") + e);
                        return false;
                    }
            }
        }
        if (m_i >= m_code.size()) {
            if (decode) Problem(line, "a text without its closing quote");
            return false;
        }
        ++m_i;  // the closing quote
        return true;
    }

    // R"delimiter( ... )delimiter" from the quote at m_i.
    bool ReadRaw(std::string& out) {
        const int line = m_line;
        const std::size_t open = m_code.find('(', m_i);
        if (open == std::string_view::npos) return false;
        // The text ends at the first parenthesis followed by the same delimiter and a quote. For
        // R"x(a)b)x" `close` is )x", so the parenthesis after the a does not match and the text is
        // a)b.
        const std::string close = ")" + std::string(m_code.substr(m_i + 1, open - m_i - 1)) + "\"";
        const std::size_t end = m_code.find(close, open + 1);
        if (end == std::string_view::npos) {
            Problem(line, "a raw text without its end");
            m_i = m_code.size();
            return false;
        }
        // The jump to the end passes over line ends unseen by the other loops, so they are counted
        // here.
        for (std::size_t k = m_i; k < end; ++k) {
            if (m_code[k] == '\n') ++m_line;
        }
        out.append(m_code.substr(open + 1, end - open - 1));
        m_i = end + close.size();
        return true;
    }

    void ReadMark() {
        // Taken before the blanks are skipped: the parenthesis and the text may stand on later
        // lines, but messages name the line of the mark.
        const int line = m_line;
        SkipBlank();
        if (m_i >= m_code.size() || m_code[m_i] != '(') {
            Problem(line, std::string(m_mark) + " without its text in parentheses");
            return;
        }
        ++m_i;
        std::string text;
        int literals = 0;
        for (;;) {
            SkipBlank();
            if (m_i >= m_code.size()) break;
            if (m_code[m_i] == ')') {
                ++m_i;
                break;
            }
            bool ok = false;
            if (m_code[m_i] == '"') {
                ok = ReadQuoted(text, '"', true);
            } else if (m_code.substr(m_i, 2) == "R\"") {
                // ReadRaw expects m_i on the quote, so the R is stepped over first. Literals with
                // an encoding prefix such as u8 or L match neither case and are refused.
                ++m_i;
                ok = ReadRaw(text);
            }
            if (!ok) {
                Problem(line, std::string(m_mark) +
                                  " takes string literals only: the text itself must stand "
                                  "there, so the catalog can read it");
                return;
            }
            ++literals;
        }
        // KX_TR() and KX_TR("") both end here; IsProgramText would let an empty text pass, as it
        // has no character to object to.
        if (literals == 0 || text.empty()) {
            Problem(line, "an empty text");
            return;
        }
        std::string why;
        // Tested on the joined text, after the escapes are decoded, since a letter's bytes may
        // come from several escapes or literals.
        if (!IsProgramText(text, why)) {
            Problem(line, why);
            return;
        }
        m_result.m_texts.push_back({std::move(text), line});
    }

    std::string_view m_code;
    std::string_view m_mark;
    std::size_t m_i = 0;
    int m_line = 1;
    CScanResult m_result;
};

}  // namespace

// Each call gets a lexer of its own, so lines count from 1 again. The result holds its own strings
// and does not depend on `code` afterwards.
CScanResult ScanSource(std::string_view code, std::string_view mark) {
    return CLexer(code, mark).Run();
}

bool IsProgramText(std::string_view s, std::string& why) {
    // Stops at the first character that does not fit, and sets `why` only then. The loop has no
    // step of its own: it relies on DecodeUtf8 to move `i` past the character it read.
    std::size_t i = 0;
    while (i < s.size()) {
        char32_t ch = 0;
        if (!DecodeUtf8(s, i, ch)) {
            why =
                "the text is not UTF-8: write its letters as they are (\"ü\"), not as "
                "Windows-1252 bytes (\"\\xFC\")";
            return false;
        }
        unsigned char byte = 0;
        if (!Win1252Chars::ByteOf(ch, byte)) {
            char code[16];
            // At least four hex digits, padded with zeros: 0x141 is shown as U+0141.
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(ch));
            why = std::string("the text holds ") + code +
                  ", which the program's German texts (Windows-1252) cannot hold";
            return false;
        }
    }
    return true;
}
