// The texts of the commands that carry user data in fields: how a text goes inside the
// double quotes of a field, and the LGET and STORE commands of the job dialogs.
#pragma once

#include <string>

// `text` for the inside of a quoted field: `"`, CR, LF and NUL would end the field or the
// message early, so they go as %22, %0D, %0A and %00; everything else stays as it is.
std::string EncodeQuoted(const std::string& text);

// LGET "url" fileTypes depth tries priority "directory": the URL and the directory quoted
// (and encoded as above), the file types as typed.
std::string LgetCommand(const std::string& url, const std::string& fileTypes, int depth, int tries,
                        int priority, const std::string& directory);

// The file types of LGET go unquoted, and the server reads them up to the next blank: a blank
// would shift depth, tries, priority and directory, a double quote would make it read on to
// the directory's quote, and a CR, LF or NUL would end the command early. Such file types are
// refused (the dialog names the field); kOk for any others, the empty text included.
enum class EFileTypesFault { kOk, kBlank, kQuote, kLineBreak };
EFileTypesFault LgetFileTypesFault(const std::string& fileTypes);

// STORE quotes nothing: the server reads its fields at the blanks. A blank in the directory
// or the file name would shift the fields after it, and a CR, LF or NUL would end the
// command early, so such a STORE is refused and the field that holds it is named. The code
// information, the last field, may hold blanks.
struct CStoreCommand {
    enum EField { kNone, kDirectory, kFileName, kCodeInfo };
    enum EFault { kOk, kBlank, kLineBreak };
    EField m_eField = kNone;  // the field at fault
    EFault m_eFault = kOk;
    std::string m_strText;  // the command when kOk
    bool Ok() const { return m_eFault == kOk; }
};
CStoreCommand StoreCommand(const std::string& directory, const std::string& fileName,
                           const std::string& codeInfo);
