// Word splitting, numbers and keywords of the replies.
#include "net/ReplyGrammar.h"

#include <climits>
#include <cstddef>
#include <cstring>

CWordReader::CWordReader(const char* src) : m_src(src), m_bEnd(src == nullptr || src[0] == '\0') {}

bool CWordReader::Next(const char*& word, std::size_t& length) {
    if (m_bEnd) return false;
    const char* src = m_src;
    std::size_t pos = m_nPos;
    while (src[pos] == ' ') ++pos;
    const bool quoted = src[pos] == '"';
    if (quoted) ++pos;
    const char stop = quoted ? '"' : ' ';
    const std::size_t start = pos;
    while (src[pos] != '\0' && src[pos] != '\n' && src[pos] != stop) ++pos;
    word = src + start;
    length = pos - start;
    if (!quoted && src[pos] == '\n') {
        // An LF after an unquoted word ends the text for the splitting.
        m_bEnd = true;
    } else {
        // The closing quote, or the LF that ended a quoted word, is skipped.
        if (quoted && src[pos] != '\0') ++pos;
        m_bEnd = src[pos] == '\0';
    }
    m_nPos = pos;
    return true;
}

bool GetWord(char* dest, const char* src, int index, int size) {
    if (dest != src && dest != nullptr && size > 0) dest[0] = '\0';
    if (src == nullptr || src[0] == '\0' || dest == nullptr || size <= 0) return false;
    CWordReader reader(src);
    const char* word = nullptr;
    std::size_t length = 0;
    for (int number = 0; reader.Next(word, length); ++number) {
        if (number == index) {
            if (length > static_cast<std::size_t>(size - 1)) length = size - 1;
            std::memmove(dest, word, length);
            dest[length] = '\0';
            return true;
        }
    }
    return false;
}

std::string UsersText(const char* reply) {
    // The cut of the word buffer the box was built through, kept so the box reads the same.
    constexpr std::size_t kMaxWord = 4095;
    std::string text;
    CWordReader reader(reply);
    const char* word = nullptr;
    std::size_t length = 0;
    if (!reader.Next(word, length)) return text;
    while (reader.Next(word, length)) {
        text.append(word, length < kMaxWord ? length : kMaxWord);
        text += '\n';
    }
    return text;
}

int ReadNumber(const char* word) {
    std::size_t i = 0;
    bool negative = false;
    if (word[i] == '+' || word[i] == '-') negative = word[i++] == '-';
    long long value = 0;
    for (; word[i] >= '0' && word[i] <= '9'; ++i) {
        value = value * 10 + (word[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

bool StartsWithKeyword(const char* text, const char* keyword) {
    for (; *keyword; ++text, ++keyword) {
        if (*text == '\0') return false;
        char a = *text, b = *keyword;
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
        if (a != b) return false;
    }
    return true;
}

EKeyword KeywordOf(const char* text) {
    struct SEntry {
        const char* word;
        EKeyword keyword;
    };
    static constexpr SEntry kGrammar[] = {
        {"BYE", EKeyword::Bye},     {"VAR", EKeyword::Var}, {"USERS", EKeyword::Users},
        {"VER", EKeyword::Ver},     {"GET", EKeyword::Get}, {"STATUS", EKeyword::Status},
        {"REGET", EKeyword::Reget},
    };
    for (const SEntry& entry : kGrammar) {
        if (StartsWithKeyword(text, entry.word)) return entry.keyword;
    }
    return EKeyword::None;
}
