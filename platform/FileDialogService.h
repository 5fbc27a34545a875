// File-open and file-save dialogs go through this service, so tests can answer them from a
// script. Texts are Windows-1252 bytes; the chosen path comes in both forms the program needs.
#pragma once

#include <string>

class QWidget;

struct CFileDialogRequest {
    QWidget* m_pOwner = nullptr;
    bool m_bSave = false;            // false: open an existing file
    bool m_bFolder = false;          // choose an existing folder instead of a file
    std::string m_strTitle;          // empty: "Öffnen" or "Speichern unter"
    std::string m_strDefaultExt;     // added to a typed name without extension ("txt")
    std::string m_strFileName;       // proposed file name
    std::string m_strFilter;         // "Text (*.txt);;Alle Dateien (*)"; empty: every file
    bool m_bOverwritePrompt = true;  // save: ask before replacing a file
};

struct CFileDialogResult {
    bool m_bAccepted = false;     // false: the user cancelled
    std::string m_strPath;        // the full path as text (Windows-1252)
    std::string m_strNativePath;  // the same as file-system bytes, for opening the file
    // False when the path holds a character Windows-1252 cannot hold: m_strPath is then
    // empty and only m_strNativePath is usable.
    bool m_bEncodable = true;
};

class IFileDialogService {
public:
    virtual ~IFileDialogService();
    virtual CFileDialogResult Run(const CFileDialogRequest& request) = 0;
};
