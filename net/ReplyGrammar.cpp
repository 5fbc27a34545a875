// Word splitting, numbers and keywords of the replies.
#include "net/ReplyGrammar.h"

#include <climits>
#include <cstddef>
#include <cstring>

bool GetWord(char* dest, const char* src, int index, int size) {
    if (dest != src && dest != nullptr && size > 0) dest[0] = '\0';
    if (src == nullptr || src[0] == '\0' || dest == nullptr || size <= 0) return false;
    std::size_t pos = 0;
    for (int number = 0;; ++number) {
        while (src[pos] == ' ') ++pos;
        const bool quoted = src[pos] == '"';
        if (quoted) ++pos;
        const char stop = quoted ? '"' : ' ';
        const std::size_t start = pos;
        while (src[pos] != '\0' && src[pos] != '\n' && src[pos] != stop) ++pos;
        if (number == index) {
            std::size_t length = pos - start;
            if (length > static_cast<std::size_t>(size - 1)) length = size - 1;
            std::memmove(dest, src + start, length);
            dest[length] = '\0';
            return true;
        }
        if (!quoted && src[pos] == '\n') return false;
        if (quoted && src[pos] != '\0') ++pos;
        if (src[pos] == '\0') return false;
    }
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
