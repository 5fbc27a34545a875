// Word splitting and quoting for the server's side of the protocol.
#include "sim/Words.h"

#include <cstdio>

namespace kavexsim {

// Turns commands into words and makes text fit to go into replies and log lines. SplitWords steps
// through the text by position, and a closing quote ends a word even without a blank after it: GET
// "a b"c gives GET, a b and c. Quote and BareWord share Encode, which replaces the bytes that
// would break a word, so SplitWords finds one word where one was put. The functions keep no state.
std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    size_t pos = 0;
    const size_t n = text.size();
    while (pos < n) {
        while (pos < n && text[pos] == ' ') ++pos;
        if (pos >= n) break;
        if (text[pos] == '"') {
            size_t end = text.find('"', pos + 1);
            if (end == std::string::npos) end = n;
            words.push_back(text.substr(pos + 1, end - pos - 1));
            // Steps over the closing quote. Without one this is n + 1, which still ends the loop.
            pos = end + 1;
        } else {
            size_t end = text.find(' ', pos);
            if (end == std::string::npos) end = n;
            words.push_back(text.substr(pos, end - pos));
            pos = end;
        }
    }
    return words;
}

static std::string Encode(const std::string& text, bool blank) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // A double quote becomes %22 and a line feed %0A; a blank becomes %20 only for unquoted
        // words, as quotes already hold it together.
        if (c == '"' || c == '\r' || c == '\n' || c == '\0' || (blank && c == ' ')) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

std::string Quote(const std::string& text) {
    // An empty text gives "", which SplitWords reads back as one empty word.
    return "\"" + Encode(text, false) + "\"";
}

std::string BareWord(const std::string& text) {
    return Encode(text, true);
}

long long ReadNumber(const std::string& word) {
    size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '-' || word[i] == '+')) {
        negative = word[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
        // Tested before multiplying, so the result never exceeds 1000000000000009; further digits
        // are ignored.
        if (value > 100000000000000LL) break;  // far beyond any job id; stops overflow
        value = value * 10 + (word[i] - '0');
    }
    return negative ? -value : value;
}

bool SameWord(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Folds a to z by hand, independent of the locale; other bytes must match exactly.
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

std::string Printable(const std::string& text) {
    std::string out;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // The backslash is escaped too, so a typed \x0A shows as \x5Cx0A and cannot pass for a
        // real line feed.
        if (u < 0x20 || u >= 0x7f || c == '\\') {
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02X", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace kavexsim
