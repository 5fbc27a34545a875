// One run of a dialog's data exchange. Each call moves one field; after the first field that
// fails, the later calls do nothing, so the order of the calls is the order of the checks.
#pragma once

#include <string>

#include "platform/Dialog.h"

class CDataExchange {
public:
    CDataExchange(CDialog& dialog, bool bSaveAndValidate);

    bool SaveAndValidate() const { return m_bSaveAndValidate; }
    bool Failed() const { return m_bFailed; }
    // The id of the field that failed, or 0.
    int FailedControl() const { return m_iFailedId; }

    // Text of an edit, a static, a button or a group box. Reading refuses a character that
    // Windows-1252 cannot hold. A multi-line edit holds "\r\n" line ends in the member.
    void Text(int id, std::string& value);
    // A whole number: optional blanks and sign, then digits, nothing after them.
    void Text(int id, int& value);
    // A two-state check box: 0 clear, any other value ticked; reading gives 0 or 1 unless
    // the box still shows the member's value, which then stays as it was.
    void Check(int id, int& value);
    // The radio group beginning at `firstId`: index of the checked one, -1 for none.
    void Radio(int id, int& value);
    // The field exchanged last must lie in [min, max] (only when reading).
    void MinMaxInt(int value, int min, int max);
    // Binds a member to its control (both directions); the kind must match.
    template <class T>
    void Control(int id, T*& control) {
        control = m_dialog.Item<T>(id);
    }

    // The rule for whole numbers, for callers that read numbers elsewhere.
    static bool ParseInt(const QString& text, int& value);

    static const char* const kIntPrompt;
    static const char* const kRangePrompt;  // "%d" twice: the lower and upper bound

private:
    void Fail(int id, const std::string& prompt);

    CDialog& m_dialog;
    bool m_bSaveAndValidate;
    bool m_bFailed = false;
    int m_iFailedId = 0;
    int m_iLastId = 0;
};
