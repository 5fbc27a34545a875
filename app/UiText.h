// Values as the main window's messages carry them (Windows-1252 bytes), and the texts it
// composes more than once. The messages themselves are marked texts (KX_TR, model/Text.h).
#pragma once

#include <cstddef>
#include <string>

#include "model/Text.h"

struct CSaveResult;

namespace UiText {

// A text in UTF-8 that is a value, not ours (a system's message; a test's expectation), as
// the program's bytes. A text the user reads is marked with KX_TR instead.
std::string Text(const char* utf8);
// A file-system path as it reads in a message.
std::string PathText(const std::string& nativePath);
std::string Number(std::size_t n);
// A system's message (UTF-8, from strerror or the like) as a value of a message.
CText SystemText(const std::string& utf8);
// A count with its thousands set apart as the user's language does: "40.000" in German,
// "40,000" in English (the language CTranslation installed; German when none is).
std::string Grouped(long long n);
// A size as a reader takes it in: "512 B", "1,9 MB", "250 kB" (kB, MB, GB, TB of 1000 each,
// a decimal comma below 100).
std::string ReadableSize(long long bytes);
// Which store failed to be saved and why; the write went to a temporary file, so the old
// file is whole.
CText SaveFailure(const CSaveResult& failure);

}  // namespace UiText
