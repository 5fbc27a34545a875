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
    // The cut comes before the blanks, and the mark for it is added on top of `max`: a text of 80
    // characters stays whole, one of 81 becomes its first 80 and "…".
    std::string line = text.substr(0, max);
    for (char& c : line) {
        // Compared as unsigned: where char is signed, the bytes from 0x80 up are negative, and an
        // umlaut in Windows-1252 would pass for a control character and be blanked.
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') c = ' ';
    }
    if (text.size() > max) line += Text("…");
    return line;
}

CText Quoted(const std::string& text) {
    return KX_TR("„%1“").Arg(OneLine(text));
}

// Any work other than Submission reads as "Status", so a further kind of batch needs a case of its
// own here.
CText BatchName(const CActivityReport& report) {
    return report.m_eWork == EWork::Submission ? KX_TR("Sende Links") : KX_TR("Status");
}

// With German grouping, 1200 done of 5000 reads "1.200 von 5.000".
CText OfTotal(const CActivityReport& report) {
    return KX_TR("%1 von %2").Arg(Grouped(report.m_iDone)).Arg(Grouped(report.m_iTotal));
}

// "keine Antwort des Servers auf „STATUS 7“ in 30 s, Verbindung getrennt"; "Keine" when the
// text starts with it.
CText NoAnswer(const CActivityReport& report, bool first) {
    // A login is named by a fixed phrase; m_strAsked goes into the text for other work only,
    // quoted and shortened.
    const CText asked =
        report.m_eWork == EWork::Login ? CText(KX_TR("die Anmeldung")) : Quoted(report.m_strAsked);
    // Each variant is a whole marked sentence, capital letter included, so a translation never has
    // to fit a sentence put together from pieces.
    CSource pattern = first
                          ? KX_TR("Keine Antwort des Servers auf %1 in %2 s, Verbindung getrennt")
                          : KX_TR("keine Antwort des Servers auf %1 in %2 s, Verbindung getrennt");
    if (report.m_bViaProxy) {
        pattern =
            first ? KX_TR("Keine Antwort des Proxys auf %1 in %2 s, Proxy-Verbindung geschlossen")
                  : KX_TR("keine Antwort des Proxys auf %1 in %2 s, Proxy-Verbindung geschlossen");
    }
    return pattern.Arg(asked).Arg(std::to_string(report.m_iWaitedSeconds));
}

// `endedAt` goes unused while the batch runs: Take leaves the time of earlier work standing until
// this one ends.
CText BatchText(const CActivityReport& report, const std::string& endedAt) {
    const CText name = BatchName(report);
    if (report.m_eState == EState::Running) return KX_TR("%1: %2").Arg(name).Arg(OfTotal(report));
    if (report.m_eState == EState::Completed) {
        CText text = KX_TR("%1 beendet um %2: %3").Arg(name).Arg(endedAt).Arg(OfTotal(report));
        if (report.m_iUnreported > 0) {
            text += KX_TR(", davon %1 ohne Statusmeldung").Arg(Grouped(report.m_iUnreported));
        }
        return text;
    }
    CText why;
    // Running and Completed have returned above and are listed only to be named. With no default,
    // a compiler can warn of a state without a case, which would otherwise end the line with an
    // empty reason.
    switch (report.m_eState) {
        case EState::Refused:
            // The link and the answer are shortened separately, so a long link cannot push the
            // server's reason out of the line.
            why = KX_TR("der Server lehnt %1 ab: %2")
                      .Arg(OneLine(report.m_strLink))
                      .Arg(OneLine(report.m_strAnswer));
            break;
        case EState::NoAnswer:
            // Lower case, since the reason follows a colon in the middle of the line.
            why = NoAnswer(report, false);
            break;
        case EState::ConnectionEnded:
            why = KX_TR("Verbindung beendet");
            break;
        case EState::NotSent:
            why = KX_TR("Anfrage konnte nicht gesendet werden");
            break;
        case EState::ListReset:
            why = KX_TR("Liste zurückgesetzt");
            break;
        case EState::Running:
        case EState::Completed:
            break;
    }
    return KX_TR("%1 abgebrochen um %2 nach %3: %4")
        .Arg(name)
        .Arg(endedAt)
        .Arg(OfTotal(report))
        .Arg(why);
}

// Expects what Take keeps of work that is no batch: a request still waiting or one without an
// answer. Whatever is not Running is therefore worded as NoAnswer.
CText RequestText(const CActivityReport& report, const std::string& endedAt) {
    if (report.m_eState == EState::Running) {
        return (report.m_bViaProxy ? KX_TR("Warte auf Antwort des Proxys: %1")
                                   : KX_TR("Warte auf Antwort des Servers: %1"))
            .Arg(OneLine(report.m_strAsked));
    }
    // A command or a login that got no answer.
    return NoAnswer(report, true) + CText::Value(" (" + endedAt + ")");
}

}  // namespace

void CStatusLine::SetConnection(EConnection connection) {
    // Setting the same connection again keeps the report. m_strEndedAt may stay behind, because it
    // is shown only with ended work, and Take sets it anew for that.
    if (connection != m_eConnection) m_activity.reset();
    m_eConnection = connection;
}

void CStatusLine::Take(const CActivityReport& report, const std::string& timeOfDay) {
    // A batch's report is kept in every state, and so is any request's NoAnswer: these are
    // outcomes the user should still find in the line later.
    if (report.IsBatch() || report.m_eState == EState::NoAnswer) {
        m_activity = report;
        if (report.m_eState != EState::Running) m_strEndedAt = timeOfDay;
        return;
    }
    if (report.m_eState == EState::Running) {
        // An end that finds a batch or an unanswered request stored changes nothing; it clears
        // only a wait that is still running.
        m_activity = report;
    } else if (m_activity && !m_activity->IsBatch() && m_activity->m_eState == EState::Running) {
        // The command's wait is over.
        m_activity.reset();
    }
}

CText CStatusLine::Line() const {
    if (m_saveNotice.Empty()) return StateLine();
    // \x96 is the en dash in Windows-1252, the bytes a value holds. The blank after it also ends
    // the escape: a hex digit there would be read as part of it.
    return StateLine() + CText::Value(" \x96 ") + m_saveNotice;
}

CText CStatusLine::StateLine() const {
    if (m_bWaitingForKeyring) return KX_TR("Warte auf den Schlüsselbund …");
    // Tests whether a value is there, not whether it is zero: 5 gives "neuer Versuch in 5 s",
    // while 0 is an attempt under way and gets the text without seconds.
    if (m_reconnect) {
        return *m_reconnect > 0 ? KX_TR("Verbindung verloren – neuer Versuch in %1 s")
                                      .Arg(std::to_string(*m_reconnect))
                                : CText(KX_TR("Verbindung verloren – neuer Versuch …"));
    }
    // A stored report hides the plain word for the connection, which shows again once
    // SetConnection or Take has cleared it.
    if (m_activity) {
        return m_activity->IsBatch() ? BatchText(*m_activity, m_strEndedAt)
                                     : RequestText(*m_activity, m_strEndedAt);
    }
    switch (m_eConnection) {
        case EConnection::kConnected:
            return KX_TR("Verbunden");
        case EConnection::kProxy:
            return KX_TR("Proxy");
        case EConnection::kNotConnected:
            break;
    }
    return KX_TR("Nicht verbunden");
}

std::string CStatusLine::Text() const {
    return Line().German();
}
