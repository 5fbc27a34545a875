// The client's command line.
#include "app/CommandLine.h"

namespace {

// Taking the prefix as a Latin-1 view lets the literals be compared without building a QString for
// each call.
bool StartsWithNoCase(const QString& text, QLatin1StringView prefix) {
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

}  // namespace

bool CCommandLine::IsLink(const QString& text) {
    // The prefixes are ASCII, so Qt's case folding and the import's ASCII rule agree.
    return StartsWithNoCase(text, QLatin1StringView("http://")) ||
           StartsWithNoCase(text, QLatin1StringView("ftp://"));
}

// Every argument is read, even after one was refused, because a later --help or --version still
// decides the action. That is why the action is chosen after the loop and not inside it.
CCommandLine CCommandLine::Parse(const QStringList& arguments) {
    CCommandLine line;
    bool help = false;
    bool version = false;
    bool optionsEnded = false;
    QString refusal;
    // Keeps the first reason only: with "--foo bar" the message is about --foo, and the one about
    // bar is dropped.
    auto refuse = [&refusal](const QString& why) {
        if (refusal.isEmpty()) refusal = why;
    };
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // A lone "-" enters this branch too and ends up as an unknown option. After "--" a text
        // such as "-x" skips it and has to pass the link test below like any other.
        if (!optionsEnded && a.startsWith(u'-')) {
            if (a == u"--") {
                optionsEnded = true;
            } else if (a == u"--help" || a == u"-h") {
                help = true;
            } else if (a == u"--version") {
                version = true;
            } else if (a == u"--menu") {
                line.m_bFromMenu = true;
            } else if (a == u"--folder" || a.startsWith(u"--folder=")) {
                QString folder;
                if (a == u"--folder") {
                    if (i + 1 >= arguments.size()) {
                        refuse(QStringLiteral("Nach --folder fehlt der Ordner."));
                        continue;
                    }
                    // The increment consumes the value, so the loop does not read it a second time
                    // as a link or an option.
                    folder = arguments.at(++i);
                } else {
                    // sizeof counts the closing zero, hence the -1: 10 - 1 = 9 characters are cut,
                    // and "--folder=/srv/a" leaves "/srv/a".
                    folder = a.mid(qsizetype(sizeof "--folder=" - 1));
                }
                // Both spellings meet here, so "--folder=" and an empty argument after --folder
                // are refused alike.
                if (folder.isEmpty()) {
                    // The same folder given twice is accepted. The comparison is by text, so "/a"
                    // and "/a/" count as two folders.
                    refuse(QStringLiteral("Nach --folder fehlt der Ordner."));
                } else if (!line.m_strFolder.isEmpty() && line.m_strFolder != folder) {
                    refuse(QStringLiteral("--folder ist zweimal angegeben."));
                } else {
                    line.m_strFolder = folder;
                }
            } else {
                refuse(QStringLiteral("Unbekannte Option „%1“.").arg(a));
            }
            continue;
        }
        if (!IsLink(a)) {
            refuse(QStringLiteral("„%1“ ist kein Link: übernommen werden nur Adressen, die mit "
                                  "http:// oder ftp:// beginnen.")
                       .arg(a));
            continue;
        }
        // Links gathered before or after a refused argument stay in the list, so a caller has to
        // look at m_eAction before using them.
        line.m_urls.push_back(a);
    }
    // Asking for help is never refused: the help says what was wrong.
    if (help) {
        line.m_eAction = EAction::kHelp;
    } else if (version) {
        // A refusal gives way to --version as well. m_strError is filled in the last branch only,
        // and with none of the three the default kRun stands.
        line.m_eAction = EAction::kVersion;
    } else if (!refusal.isEmpty()) {
        line.m_eAction = EAction::kRefused;
        line.m_strError = refusal;
    }
    return line;
}

QString CCommandLine::HelpText() {
    return QStringLiteral(
        "Aufruf: kavex-client [--folder ORDNER] [URL ...]\n"
        "\n"
        "Kavex Client führt eine Liste von Links und übergibt sie einem Kavex-Server als\n"
        "Download-Aufträge. Einstellungen und Links stehen in data.ini und links.dat im\n"
        "Startordner; in einem Ordner läuft immer nur ein Kavex Client.\n"
        "\n"
        "  URL ...          Links, die mit http:// oder ftp:// beginnen: sie kommen in die\n"
        "                   Liste und gehen an den Server, sobald eine Verbindung besteht.\n"
        "                   Läuft im Ordner schon ein Kavex Client, bekommt er die Links,\n"
        "                   sein Fenster kommt nach vorn, und dieser Aufruf endet gleich.\n"
        "  --folder ORDNER  der Startordner (wird angelegt, wenn er fehlt). Ohne diese\n"
        "                   Angabe der Ordner, in dem der Aufruf steht.\n"
        "  --menu           wie beim Start aus dem Menü des Desktops: ohne --folder ist der\n"
        "                   Startordner $XDG_DATA_HOME/kavex-client\n"
        "                   (sonst ~/.local/share/kavex-client), und was beim Start\n"
        "                   misslingt, sagt auch ein Fenster.\n"
        "  -h, --help       zeigt diese Hilfe\n"
        "      --version    zeigt die Version\n"
        "\n"
        "Rückgabewert: 0, wenn der Client lief oder die Links übergeben hat; 1, wenn der\n"
        "Start oder die Übergabe misslang; 2 bei einem falschen Aufruf (etwa einem\n"
        "Argument, das kein Link ist).\n");
}

// CClientApp::SetUpApplication sets the same number as a literal of its own, so a new version has
// to be entered in both places.
QString CCommandLine::VersionText() {
    return QStringLiteral("kavex-client 2.0\n");
}
