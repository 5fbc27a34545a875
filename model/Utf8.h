// UTF-8 read one character at a time and written in %XX form: for the program's marked texts
// (UTF-8 in the code), the catalog's check of them, and characters Windows-1252 cannot hold.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The character at `i` of `s`, which moves past it. False for a byte that begins no character
// of well-formed UTF-8 (a stray or cut sequence, an overlong form, a surrogate, past U+10FFFF):
// `i` then moves past that one byte.
bool DecodeUtf8(std::string_view s, std::size_t& i, char32_t& ch);

// The same, with U+FFFD for what is no character.
char32_t NextUtf8(std::string_view s, std::size_t& i);

// Appends the UTF-8 bytes of `ch` as %XX each (a surrogate or a value past U+10FFFF as those of
// U+FFFD).
void AppendPercentUtf8(std::string& out, char32_t ch);
