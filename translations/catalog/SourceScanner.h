// Finds the marked texts of one C++ source file: every KX_TR( followed by string literals and
// a closing parenthesis, outside comments, other literals and preprocessor lines, with the
// literals decoded as the compiler does (escapes, adjacent literals joined). Each text must be
// UTF-8 that Windows-1252 can hold, since the program shows its German bytes (model/Text.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct CFoundText {
    std::string m_strUtf8;
    int m_iLine = 0;  // where the mark stands, counted from 1
};

struct CScanProblem {
    int m_iLine = 0;
    std::string m_strWhat;
};

struct CScanResult {
    std::vector<CFoundText> m_texts;
    std::vector<CScanProblem> m_problems;
};

CScanResult ScanSource(std::string_view code, std::string_view mark = "KX_TR");

// Whether `utf8` is UTF-8 whose every character Windows-1252 holds; `why` says what is wrong.
bool IsProgramText(std::string_view utf8, std::string& why);
