// Command texts with user data in their fields.
#include "net/CommandText.h"

#include <string_view>

namespace {

bool HasLineBreakOrNul(std::string_view text) {
    // The length 3 is needed: without it the view would end at the NUL in the literal and search
    // for CR and LF only.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

std::string EncodeQuoted(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // A '%' is copied unchanged, so a URL that already holds %20 is not encoded twice; a"b becomes
    // a%22b.
    for (char c : text) {
        switch (c) {
            case '"':
                out += "%22";
                break;
            case '\r':
                out += "%0D";
                break;
            case '\n':
                out += "%0A";
                break;
            case '\0':
                out += "%00";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string LgetCommand(const std::string& url, const std::string& fileTypes, int depth, int tries,
                        int priority, const std::string& directory) {
    // fileTypes goes in unchecked, so LgetFileTypesFault must have returned kOk for it beforehand.
    return "LGET \"" + EncodeQuoted(url) + "\" " + fileTypes + " " + std::to_string(depth) + " " +
           std::to_string(tries) + " " + std::to_string(priority) + " \"" +
           EncodeQuoted(directory) + "\"";
}

EFileTypesFault LgetFileTypesFault(const std::string& fileTypes) {
    // The order decides which fault is named when there are several: "a b" followed by LF gives
    // kLineBreak, not kBlank.
    if (HasLineBreakOrNul(fileTypes)) return EFileTypesFault::kLineBreak;
    if (fileTypes.find(' ') != std::string::npos) return EFileTypesFault::kBlank;
    if (fileTypes.find('"') != std::string::npos) return EFileTypesFault::kQuote;
    return EFileTypesFault::kOk;
}

CStoreCommand StoreCommand(const std::string& directory, const std::string& fileName,
                           const std::string& codeInfo) {
    CStoreCommand c;
    // The texts are references to the parameters, so nothing is copied. The rows stand in command
    // order, and the first field at fault ends the search: a blank in directory is reported even
    // if fileName holds a CR.
    const struct {
        CStoreCommand::EField field;
        const std::string& text;
        bool blankAllowed;
    } fields[] = {
        {CStoreCommand::kDirectory, directory, false},
        {CStoreCommand::kFileName, fileName, false},
        {CStoreCommand::kCodeInfo, codeInfo, true},
    };
    for (const auto& f : fields) {
        if (HasLineBreakOrNul(f.text)) {
            c.m_eField = f.field;
            c.m_eFault = CStoreCommand::kLineBreak;
            return c;
        }
        if (!f.blankAllowed && f.text.find(' ') != std::string::npos) {
            c.m_eField = f.field;
            c.m_eFault = CStoreCommand::kBlank;
            return c;
        }
    }
    // Reached only when all three fields pass; a refusal returns earlier with m_strText still
    // empty.
    c.m_strText = "STORE " + directory + " " + fileName + " " + codeInfo;
    return c;
}
