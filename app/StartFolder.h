// The start folder: where this start of the client keeps data.ini and links.dat. --folder
// names it; without it a start from the desktop's menu uses the user's data folder
// ($XDG_DATA_HOME/kavex-client, ~/.local/share/kavex-client when that is unset), and a start
// from a terminal the folder it is started in. A folder that is missing is created.
#pragma once

#include <QString>

#include <string>

struct CCommandLine;

struct CStartFolder {
    // The folder with every symbolic link resolved: the one name all starts in it agree on.
    // Empty when it could not be had (m_strError says why).
    QString m_strPath;
    // It is the user's data folder, which the menu uses: the window's title names no folder.
    bool m_bDefault = false;
    // It was missing and has been created now.
    bool m_bCreated = false;
    QString m_strError;

    bool Ok() const { return m_strError.isEmpty(); }
    // The path as the file system's bytes, as the stores take it.
    std::string NativePath() const;
    // "Kavex Client" in the user's data folder, "Kavex Client — <the folder's name>" in any
    // other, so that windows of several folders side by side tell which is which.
    QString WindowTitle() const;

    // The folder of this start. `workingFolder` is the folder the process was started in
    // (empty: it could not be read; the home folder stands in).
    static CStartFolder Resolve(const CCommandLine& line, const QString& workingFolder);
    // The folder `path` names (relative to `workingFolder`), created when missing.
    static CStartFolder Named(const QString& path, const QString& workingFolder);
    // The user's data folder for the client, created (readable by the user only) when missing.
    static CStartFolder UserDataFolder();
    // Where that folder is, whether it exists or not: $XDG_DATA_HOME/kavex-client when the
    // variable holds an absolute path, ~/.local/share/kavex-client otherwise.
    static QString UserDataFolderPath();
    // The working folder of the process, or empty when it cannot be read (it was removed).
    static QString WorkingFolder();
};
