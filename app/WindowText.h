// The main window's own messages: written in UTF-8 in the code and turned into the program's
// Windows-1252 text once, with paths as a user reads them.
#pragma once

#include <string>

// A text of ours, as the program's text.
std::string Text(const char* utf8);
// A file-system path as it reads in a message.
std::string PathText(const std::string& nativePath);
// `utf8` with its first "%s" replaced by `a` and its second by `b` (both program text).
std::string Format(const char* utf8, const std::string& a, const std::string& b = {});
