// The main window's own messages: written in UTF-8 in the code and turned into the
// program's text (Windows-1252 bytes) once, with the printf-like placeholders they use.
#pragma once

#include <cstddef>
#include <string>

struct CSaveResult;

namespace UiText {

// A text of ours as the program's bytes.
std::string Text(const char* utf8);
// A file-system path as it reads in a message.
std::string PathText(const std::string& nativePath);
// `utf8` with its first %s replaced by `a` and its second by `b`.
std::string Format(const char* utf8, const std::string& a, const std::string& b = {});
std::string Number(std::size_t n);
// A count as a German text reads it, thousands set apart by dots: "40.000".
std::string Grouped(long long n);
// Which store failed to be saved and why; the write went to a temporary file, so the old
// file is whole.
std::string SaveFailure(const CSaveResult& failure);

}  // namespace UiText
