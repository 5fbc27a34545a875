// The status line's record and its text.
#include "app/StatusLine.h"

#include "app/UiText.h"

using UiText::Grouped;
using UiText::Text;
using EState = CActivityReport::EState;
using EWork = CActivityReport::EWork;

namespace {

// A piece of outside text (a URL, a server's answer, a command) as one line of at most
// `max` characters: line breaks and other control characters become blanks.
std::string OneLine(const std::string& text, std::size_t max = 80) {
    std::string line = text.substr(0, max);
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') c = ' ';
    }
    if (text.size() > max) line += Text("…");
    return line;
}

std::string Quoted(const std::string& text) {
    return Text("„") + OneLine(text) + Text("“");
}

std::string BatchName(const CActivityReport& report) {
    return Text(report.m_eWork == EWork::Submission ? "Sende Links" : "Status");
}

std::string OfTotal(const CActivityReport& report) {
    return Grouped(report.m_iDone) + " von " + Grouped(report.m_iTotal);
}

// "keine Antwort des Servers auf „STATUS 7“ in 30 s, Verbindung getrennt"; "Keine" when the
// text starts with it.
std::string NoAnswer(const CActivityReport& report, bool first) {
    const std::string asked =
        report.m_eWork == EWork::Login ? Text("die Anmeldung") : Quoted(report.m_strAsked);
    return Text(first ? "Keine" : "keine") +
           Text(report.m_bViaProxy ? " Antwort des Proxys auf " : " Antwort des Servers auf ") +
           asked + " in " + std::to_string(report.m_iWaitedSeconds) + " s, " +
           Text(report.m_bViaProxy ? "Proxy-Verbindung geschlossen" : "Verbindung getrennt");
}

std::string BatchText(const CActivityReport& report, const std::string& endedAt) {
    const std::string name = BatchName(report);
    if (report.m_eState == EState::Running) return name + ": " + OfTotal(report);
    if (report.m_eState == EState::Completed) {
        std::string text = name + " beendet um " + endedAt + ": " + OfTotal(report);
        if (report.m_iUnreported > 0) {
            text += ", davon " + Grouped(report.m_iUnreported) + " ohne Statusmeldung";
        }
        return text;
    }
    std::string why;
    switch (report.m_eState) {
        case EState::Refused:
            why = "der Server lehnt " + OneLine(report.m_strLink) +
                  " ab: " + OneLine(report.m_strAnswer);
            break;
        case EState::NoAnswer:
            why = NoAnswer(report, false);
            break;
        case EState::ConnectionEnded:
            why = Text("Verbindung beendet");
            break;
        case EState::NotSent:
            why = Text("Anfrage konnte nicht gesendet werden");
            break;
        case EState::ListReset:
            why = Text("Liste zurückgesetzt");
            break;
        case EState::Running:
        case EState::Completed:
            break;
    }
    return name + " abgebrochen um " + endedAt + " nach " + OfTotal(report) + ": " + why;
}

std::string RequestText(const CActivityReport& report, const std::string& endedAt) {
    if (report.m_eState == EState::Running) {
        return Text(report.m_bViaProxy ? "Warte auf Antwort des Proxys: "
                                       : "Warte auf Antwort des Servers: ") +
               OneLine(report.m_strAsked);
    }
    // A command or a login that got no answer.
    return NoAnswer(report, true) + " (" + endedAt + ")";
}

}  // namespace

void CStatusLine::SetConnection(EConnection connection) {
    if (connection != m_eConnection) m_activity.reset();
    m_eConnection = connection;
}

void CStatusLine::Take(const CActivityReport& report, const std::string& timeOfDay) {
    if (report.IsBatch() || report.m_eState == EState::NoAnswer) {
        m_activity = report;
        if (report.m_eState != EState::Running) m_strEndedAt = timeOfDay;
        return;
    }
    if (report.m_eState == EState::Running) {
        m_activity = report;
    } else if (m_activity && !m_activity->IsBatch() && m_activity->m_eState == EState::Running) {
        // The command's wait is over.
        m_activity.reset();
    }
}

std::string CStatusLine::Text() const {
    if (m_strSaveNotice.empty()) return StateText();
    return StateText() + UiText::Text(" – ") + m_strSaveNotice;
}

std::string CStatusLine::StateText() const {
    if (m_bWaitingForKeyring) return UiText::Text("Warte auf den Schlüsselbund …");
    if (m_reconnect) {
        return *m_reconnect > 0 ? UiText::Text("Verbindung verloren – neuer Versuch in ") +
                                      std::to_string(*m_reconnect) + " s"
                                : UiText::Text("Verbindung verloren – neuer Versuch …");
    }
    if (m_activity) {
        return m_activity->IsBatch() ? BatchText(*m_activity, m_strEndedAt)
                                     : RequestText(*m_activity, m_strEndedAt);
    }
    switch (m_eConnection) {
        case EConnection::kConnected:
            return "Verbunden";
        case EConnection::kProxy:
            return "Proxy";
        case EConnection::kNotConnected:
            break;
    }
    return "Nicht verbunden";
}
