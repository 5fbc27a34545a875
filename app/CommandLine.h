// The client's command line: kavex-client [--folder DIR] [--menu] [URL...], --help and
// --version. The URLs follow the rule of the link-file import: a text that begins with
// "http://" or "ftp://" (ASCII letters in any case) is a link; any other argument is refused,
// so that a typo or a file name never lands in the list unnoticed.
#pragma once

#include <QString>
#include <QStringList>

struct CCommandLine {
    enum class EAction {
        kRun,      // start (or hand the links over to the client running in the folder)
        kHelp,     // --help, -h: the usage on stdout
        kVersion,  // --version
        kRefused,  // an argument that is neither an option nor a link: m_strError says which
    };
    EAction m_eAction = EAction::kRun;
    // --folder DIR (or --folder=DIR) as given; empty when not given.
    QString m_strFolder;
    // --menu: the desktop started the client (its menu entry, or a window's "Ordner öffnen
    // ..."), so without --folder the stores live in the user's data folder, not in the
    // folder it happened to be started in (the home folder, for a menu), and a failed start
    // is said in a box as well as on stderr.
    bool m_bFromMenu = false;
    // The links, in the order given.
    QStringList m_urls;
    // Why the line was refused, one German sentence.
    QString m_strError;

    // `arguments` as QCoreApplication::arguments() gives them: the program first, Qt's own
    // options already taken out. "--" ends the options: everything after it is a link.
    static CCommandLine Parse(const QStringList& arguments);
    // True when the text is a link by the import's rule.
    static bool IsLink(const QString& text);

    // What --help prints.
    static QString HelpText();
    // What --version prints.
    static QString VersionText();
};
