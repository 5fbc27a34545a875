// The save's troubles in words.
#include "app/SaveMessages.h"

#include <QDate>
#include <QString>

#include "app/UiText.h"

using UiText::SystemText;

namespace {

// A moment as it reads in a message: the time of day, with the date when it was not today.
std::string When(const QDateTime& at) {
    // Today is taken when the text is made: a failure from 23:50 gets its date once midnight has
    // passed.
    const QString format = at.date() == QDate::currentDate()
                               ? QStringLiteral("HH:mm:ss")
                               : QStringLiteral("dd.MM.yyyy HH:mm:ss");
    return at.toString(format).toStdString();
}

// The file's name alone, as the status line names it.
std::string FileName(const std::string& path) {
    const auto slash = path.rfind('/');
    return UiText::PathText(slash == std::string::npos ? path : path.substr(slash + 1));
}

}  // namespace

namespace SaveMessages {

// The wait is rounded up to whole seconds: 1500 ms reads as 2, and a wait under a second never as
// 0.
CText FailureBox(const CSaveResult& failure, int retryMs) {
    return UiText::SaveFailure(failure) +
           KX_TR(
               "\n\nBis es wieder gelingt, sind die Änderungen nur im Programm. Das Speichern "
               "wird alle %1 Sekunden erneut versucht; die Statuszeile zeigt, wenn es wieder "
               "gelingt.")
               .Arg(std::to_string((retryMs + 999) / 1000));
}

CText RetryingStatus(const std::vector<CSaveScheduler::CFailing>& failing) {
    // front() and back() below need at least one entry.
    if (failing.empty()) return {};
    std::string names;
    for (const CSaveScheduler::CFailing& f : failing) {
        const std::string name = FileName(f.m_result.m_strPath);
        if (names.find(name) != std::string::npos) continue;
        names += (names.empty() ? "" : ", ") + name;
    }
    // The scheduler appends a file at its first failure and keeps that time when it fails again,
    // so the front entry is the longest-standing failure. The reason shown is that of the file
    // that joined last.
    return KX_TR("Nicht gespeichert seit %1 (%2: %3), wird erneut versucht …")
        .Arg(When(failing.front().m_since))
        .Arg(names)
        .Arg(SystemText(failing.back().m_result.m_strError));
}

// With `settings` false the list's sentence is returned without a look at `list`; the scheduler
// passes at least one of them as true.
CText SavedAgainStatus(bool settings, bool list) {
    if (settings && list) return KX_TR("Liste und Einstellungen sind wieder gespeichert.");
    if (settings) return KX_TR("Die Einstellungen sind wieder gespeichert.");
    return KX_TR("Die Liste ist wieder gespeichert.");
}

// Builds two parts: one line per failed write, in the order they were tried, then what that costs
// the user. The second part never stays empty.
CText EndReport(const CSaveScheduler::CFlushReport& report) {
    CText text;
    for (const CSaveResult& failure : report.m_failures) {
        if (!text.Empty()) text += CText::Value("\n");
        text += KX_TR("Die Datei „%1“ konnte nicht gespeichert werden: %2.")
                    .Arg(UiText::PathText(failure.m_strPath))
                    .Arg(SystemText(failure.m_strError));
    }
    CText lost;
    // An invalid time means that no unsaved change of the settings was lost.
    if (report.m_settingsLostSince.isValid()) {
        lost +=
            CText::Value("\n") + KX_TR("Verloren gehen die Änderungen der Einstellungen seit %1.")
                                     .Arg(When(report.m_settingsLostSince));
    }
    // A loss takes precedence over the journal's sentence, which would otherwise promise that the
    // changes come back at the next start.
    if (report.m_listLostSince.isValid()) {
        lost += CText::Value("\n") + KX_TR("Verloren gehen die Änderungen der Liste seit %1.")
                                         .Arg(When(report.m_listLostSince));
    } else if (report.m_bListInJournal) {
        lost += CText::Value("\n") +
                KX_TR(
                    "Die Änderungen der Liste stehen in „links.dat.journal“ und werden beim "
                    "nächsten Start übernommen.");
    }
    // Reached when a write failed with nothing unsaved: FlushNow writes the settings even if they
    // did not change, so a failure there can come without a loss.
    if (lost.Empty()) {
        lost = CText::Value("\n") +
               KX_TR(
                   "Seit dem letzten Speichern hat sich nichts geändert; es geht nichts "
                   "verloren.");
    }
    // Each sentence in `lost` brings its own leading line break, so this one makes an empty line
    // between the failures and their consequences.
    return text + CText::Value("\n") + lost;
}

}  // namespace SaveMessages
