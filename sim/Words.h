// Word splitting and quoting for the server's side of the protocol: commands are read as the
// client reads replies, and every text put into a reply keeps the reply's word structure.
#pragma once

#include <string>
#include <vector>

namespace kavexsim {

// Splits a command into words: blanks separate words, a word that starts with a double quote
// runs to the next double quote (which is dropped). A missing closing quote takes the rest.
std::vector<std::string> SplitWords(const std::string& text);

// Returns the text between double quotes with every character that would end or split the
// quoted word (double quote, CR, LF, NUL) percent-encoded, so a reply stays one word there.
std::string Quote(const std::string& text);

// As Quote, without the quotes and with the blank encoded too: for unquoted words.
std::string BareWord(const std::string& text);

// Decimal number at the start of a word (optional sign); 0 when there are no digits.
long long ReadNumber(const std::string& word);

// Letter-case-blind comparison of ASCII words.
bool SameWord(const std::string& a, const std::string& b);

// The text with control and non-ASCII bytes shown as \xNN, for one log line that nothing in
// a command can break or forge.
std::string Printable(const std::string& text);

}  // namespace kavexsim
