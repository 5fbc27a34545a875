// The reply grammar every server reply shares: its words, its numbers and the keyword it
// begins with. Pure functions of the text, so the framing, the deciding and the applying of
// replies read the same words.
#pragma once

#include <cstddef>
#include <string>

// Copies word `index` of `src` into `dest` (at most size - 1 characters, NUL-ended) and
// returns true, or leaves `dest` empty and returns false when there is no such word. Words
// are split at spaces; a word opening with a double quote runs to the next quote; an LF ends
// a word, and after an unquoted word it ends the text. `dest` may be `src` itself.
bool GetWord(char* dest, const char* src, int index, int size);

// The words of a text one after the other, by the rules of GetWord, in one pass over it.
class CWordReader {
public:
    explicit CWordReader(const char* src);
    // The next word (a piece of the source, quotes left out); false when there is none.
    bool Next(const char*& word, std::size_t& length);

private:
    const char* m_src;
    std::size_t m_nPos = 0;
    bool m_bEnd;
};

// The text of the "Users" box for a USERS reply: words 1, 2, 3 and on, each cut to 4095
// characters as GetWord's buffer cuts it and followed by one LF; empty without word 1.
std::string UsersText(const char* reply);

// An optional sign and the leading digits of a word; anything else reads as 0. Saturates at
// the int limits instead of overflowing on absurd digit runs.
int ReadNumber(const char* word);

// The text's first characters against a keyword, ASCII letters without regard to case; what
// follows them is not examined.
bool StartsWithKeyword(const char* text, const char* keyword);

// The keywords a reply (or a command) can begin with. No text begins with two of them.
enum class EKeyword { None, Bye, Var, Users, Ver, Get, Status, Reget };

// The keyword `text` begins with, compared as StartsWithKeyword does, in the order BYE, VAR,
// USERS, VER, GET, STATUS, REGET ("VERSION" is VER, "GETX" is GET); None for any other text.
EKeyword KeywordOf(const char* text);
