// The save's troubles in words.
#include "app/SaveMessages.h"

#include <QDate>
#include <QString>

#include "app/UiText.h"

using UiText::Format;
using UiText::Text;

namespace {

// A moment as it reads in a message: the time of day, with the date when it was not today.
std::string When(const QDateTime& at) {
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

std::string FailureBox(const CSaveResult& failure, int retryMs) {
    return UiText::SaveFailure(failure) +
           Format(
               "\n\nBis es wieder gelingt, sind die Änderungen nur im Programm. Das Speichern "
               "wird alle %s Sekunden erneut versucht; die Statuszeile zeigt, wenn es wieder "
               "gelingt.",
               std::to_string((retryMs + 999) / 1000));
}

std::string RetryingStatus(const std::vector<CSaveScheduler::CFailing>& failing) {
    if (failing.empty()) return {};
    std::string names;
    for (const CSaveScheduler::CFailing& f : failing) {
        const std::string name = FileName(f.m_result.m_strPath);
        if (names.find(name) != std::string::npos) continue;
        names += (names.empty() ? "" : ", ") + name;
    }
    return Format("Nicht gespeichert seit %s (%s: ", When(failing.front().m_since), names) +
           Text(failing.back().m_result.m_strError.c_str()) + Text("), wird erneut versucht …");
}

std::string SavedAgainStatus(bool settings, bool list) {
    if (settings && list) return Text("Liste und Einstellungen sind wieder gespeichert.");
    if (settings) return Text("Die Einstellungen sind wieder gespeichert.");
    return Text("Die Liste ist wieder gespeichert.");
}

std::string EndReport(const CSaveScheduler::CFlushReport& report) {
    std::string text;
    for (const CSaveResult& failure : report.m_failures) {
        text += (text.empty() ? "" : "\n") +
                Format("Die Datei „%s“ konnte nicht gespeichert werden: %s.",
                       UiText::PathText(failure.m_strPath), Text(failure.m_strError.c_str()));
    }
    std::string lost;
    if (report.m_settingsLostSince.isValid()) {
        lost += "\n" + Format("Verloren gehen die Änderungen der Einstellungen seit %s.",
                              When(report.m_settingsLostSince));
    }
    if (report.m_listLostSince.isValid()) {
        lost += "\n" + Format("Verloren gehen die Änderungen der Liste seit %s.",
                              When(report.m_listLostSince));
    } else if (report.m_bListInJournal) {
        lost += "\n" + Text(
                           "Die Änderungen der Liste stehen in „links.dat.journal“ und werden beim "
                           "nächsten Start übernommen.");
    }
    if (lost.empty()) {
        lost =
            "\n" +
            Text("Seit dem letzten Speichern hat sich nichts geändert; es geht nichts verloren.");
    }
    return text + "\n" + lost;
}

}  // namespace SaveMessages
