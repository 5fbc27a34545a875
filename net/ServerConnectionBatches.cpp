// The server connection's two batches: the requests they send link by link, how far they
// have come and how they end, as the window hears of it; and the Debug view of their state.
#include "net/ServerConnection.h"

#include <algorithm>
#include <utility>

#include "net/CommandText.h"

namespace {

using EState = CActivityReport::EState;
using EWork = CActivityReport::EWork;

// The whole seconds and the tenth of a time: the text puts its language's decimal mark
// between them ("12,3" in German).
struct CSeconds {
    std::string m_strWhole;
    std::string m_strTenth;
};
// Cuts down to the tenth rather than rounding: 12399 ms gives "12" and "3". A negative time counts
// as 0, so neither part can carry a minus sign.
CSeconds Seconds(std::int64_t ms) {
    if (ms < 0) ms = 0;
    return {std::to_string(ms / 1000), std::to_string(ms % 1000 / 100)};
}

// What was asked, as long as a line of the Debug box can show it.
std::string Shortened(const std::string& asked) {
    // A request of 200 bytes is shown whole; one of 201 is cut to its first 200 with three dots
    // after them.
    constexpr std::size_t kMax = 200;
    return asked.size() <= kMax ? asked : asked.substr(0, kMax) + "...";
}

}  // namespace

// Sends at most one request per call, for the first link from m_iActual on that has options to
// send, and leaves m_iActual on that link. Running past the end of the list is what completes the
// batch.
void CServerConnection::SubmitNextLink() {
    if ((!m_bLoggedIn && !m_bViaProxy) || m_pMainDialog == nullptr) return;
    // Comes before the loop so that a link appended since the last call is in the total before its
    // request can go out.
    CountAppendedLinks();
    CLinkArray& links = m_pMainDialog->Links();
    while (m_iActual >= 0 && m_iActual < static_cast<int>(links.size())) {
        const CLink& link = *links[m_iActual];
        std::string url, dir;
        int tries = 0, downloads = 0, priority = 0, reget = 0;
        link.GetURL(url);
        if (link.GetOptions(dir, tries, downloads, priority, reget)) {
            // Set before sending: a request refused on the spot ends the batch again.
            m_bBusy = true;
            if (reget == 1) {
                SendRequest("REGET " + std::to_string(link.GetID()),
                            CRequestInFlight::Reget(m_iActual, link.GetID()));
            } else {
                // Both values share one number: 3 downloads with priority 5 give 305. The widening
                // comes before the multiplication, so a large download count can't overflow an
                // int.
                const long long options = static_cast<long long>(downloads) * 100 + priority;
                SendRequest("GET \"" + EncodeQuoted(url) + "\" " + std::to_string(tries) + " " +
                                std::to_string(options) + " \"" + EncodeQuoted(dir) + "\"",
                            CRequestInFlight::Get(m_iActual, url));
            }
            // The rest of the list has to wait, because only one request may be outstanding.
            return;
        }
        ++m_iActual;
    }
    EndBatch(EState::Completed);
}

// The polling counterpart of SubmitNextLink: it walks m_iUpdate over the links below m_iActual,
// passes over the finished ones and stops after one STATUS. With none left to ask about, the batch
// completes.
void CServerConnection::SendUpdate() {
    if (m_pMainDialog == nullptr) return;
    CLinkArray& links = m_pMainDialog->Links();
    while (m_iUpdate >= 0 && m_iUpdate < m_iActual && m_iUpdate < static_cast<int>(links.size())) {
        std::string fileName, status, error;
        int id = 0, size = 0;
        links[m_iUpdate]->GetInfo(fileName, id, size, status, error);
        if (status != "finished") {
            SendRequest("STATUS " + std::to_string(id), CRequestInFlight::Status(m_iUpdate, id));
            return;
        }
        ++m_iUpdate;
    }
    EndBatch(EState::Completed);
}

// Sets up the count and the first report only; no request goes out from here. A status batch with
// m_iActual at 3 and one of those three links finished starts with a total of 2.
void CServerConnection::BeginBatch(CActivityReport::EWork work) {
    m_run = CBatchRun();
    m_run.m_bActive = true;
    m_run.m_eWork = work;
    if (m_pMainDialog == nullptr) return;
    const CLinkArray& links = m_pMainDialog->Links();
    if (work == EWork::Submission) {
        // The fresh run has m_nCounted at 0, so this counts the whole list. It relies on m_bActive
        // and m_eWork being set above.
        CountAppendedLinks();
    } else {
        // A negative m_iActual becomes 0 before the cast, which would otherwise turn it into a
        // huge index.
        const std::size_t end =
            std::min(links.size(), static_cast<std::size_t>(m_iActual > 0 ? m_iActual : 0));
        for (std::size_t i = 0; i < end; ++i) {
            if (links[i]->Status() != "finished") ++m_run.m_iTotal;
        }
    }
    // With nothing to send, no start is reported; EndBatch likewise keeps quiet about such a batch
    // when it completes.
    if (m_run.m_iTotal > 0) {
        m_run.m_llReportedAtMs = m_clock.NowMs();
        Report(BatchReport(EState::Running));
    }
}

// Can be called repeatedly without counting a link twice: with 4 counted and 6 in the list, it
// looks at the last two only, and a second call at none.
void CServerConnection::CountAppendedLinks() {
    if (!m_run.m_bActive || m_run.m_eWork != EWork::Submission || m_pMainDialog == nullptr) return;
    const CLinkArray& links = m_pMainDialog->Links();
    // Links are only appended (or all removed, which ends the batch): those past the count
    // are new, and the batch will reach them.
    for (std::size_t i = m_run.m_nCounted; i < links.size(); ++i) {
        if (links[i]->IsToSubmit()) ++m_run.m_iTotal;
    }
    m_run.m_nCounted = std::max(m_run.m_nCounted, links.size());
}

// Reads the list and both positions as they stand after the removal, so these must have been
// adjusted first.
void CServerConnection::RecountAfterRemoval() {
    if (!m_run.m_bActive || m_pMainDialog == nullptr) return;
    const CLinkArray& links = m_pMainDialog->Links();
    int ahead = 0;
    if (m_run.m_eWork == EWork::Submission) {
        for (std::size_t i = static_cast<std::size_t>(std::max(m_iActual, 0)); i < links.size();
             ++i)
            if (links[i]->IsToSubmit()) ++ahead;
        // Unlike in CountAppendedLinks the mark may move down here; left above the shorter list,
        // it would hide links appended later.
        m_run.m_nCounted = links.size();
    } else {
        const std::size_t end =
            std::min(links.size(), static_cast<std::size_t>(std::max(m_iActual, 0)));
        for (std::size_t i = static_cast<std::size_t>(std::max(m_iUpdate, 0)); i < end; ++i)
            if (links[i]->Status() != "finished") ++ahead;
    }
    // With 3 links done and 4 still ahead, the total becomes 7, whatever it was before.
    m_run.m_iTotal = m_run.m_iDone + ahead;
}

void CServerConnection::BatchStepDone(bool reported) {
    if (!m_run.m_bActive) return;
    ++m_run.m_iDone;
    if (!reported) ++m_run.m_iUnreported;
    // A link marked for a REGET after it was counted is sent all the same.
    if (m_run.m_iTotal < m_run.m_iDone) m_run.m_iTotal = m_run.m_iDone;
    const std::int64_t now = m_clock.NowMs();
    // A step inside the interval sends no report, but its count isn't lost: the next report or the
    // one from EndBatch carries it.
    if (now - m_run.m_llReportedAtMs >= kProgressIntervalMs) {
        m_run.m_llReportedAtMs = now;
        Report(BatchReport(EState::Running));
    }
}

// The two flags are cleared even when no run is active. Whatever else the caller put into the
// report is passed on; the fields set below are overwritten.
void CServerConnection::EndBatch(CActivityReport::EState how, CActivityReport report) {
    m_bTransmitting = false;
    m_bBusy = false;
    if (!m_run.m_bActive) return;
    // The run is copied and cleared before the host is told, so a call back from the host finds no
    // batch running, and a second EndBatch reports nothing.
    const CBatchRun run = m_run;
    m_run = CBatchRun();
    // A batch that had nothing to send is no news.
    if (how == EState::Completed && run.m_iTotal == 0 && run.m_iDone == 0) return;
    report.m_eWork = run.m_eWork;
    report.m_eState = how;
    report.m_iDone = run.m_iDone;
    // A completed batch reads as full: 8 done of 10 counted is reported as 8 of 8, while any other
    // end keeps 8 of 10.
    report.m_iTotal = how == EState::Completed ? run.m_iDone : run.m_iTotal;
    report.m_iUnreported = run.m_iUnreported;
    report.m_bViaProxy = m_bViaProxy != 0;
    Report(report);
}

CActivityReport CServerConnection::BatchReport(CActivityReport::EState state) const {
    CActivityReport report;
    report.m_eWork = m_run.m_eWork;
    report.m_eState = state;
    report.m_iDone = m_run.m_iDone;
    report.m_iTotal = m_run.m_iTotal;
    report.m_iUnreported = m_run.m_iUnreported;
    report.m_bViaProxy = m_bViaProxy != 0;
    return report;
}

void CServerConnection::Report(const CActivityReport& report) {
    if (m_pMainDialog != nullptr) m_pMainDialog->ReportActivity(report);
}

void CServerConnection::DumpMode(int) {
    const CText text =
        KX_TR("Mode: \r\nm_bBusy: %1 - m_bTransmitting: %2 - m_iActual: %3 - m_iUpdate: %4")
            .Arg(std::to_string(m_bBusy ? 1 : 0))
            .Arg(std::to_string(m_bTransmitting ? 1 : 0))
            .Arg(std::to_string(m_iActual))
            .Arg(std::to_string(m_iUpdate)) +
        DumpRequest();
    ShowBox(text, KX_TR("INFO"), EMessageIcon::Information);
}

CText CServerConnection::DumpRequest() const {
    CText request;
    // An owed request takes precedence over the waiting states below, and the front one is the
    // oldest, whose wait the deadline is about.
    if (!m_owed.empty()) {
        const CRequestInFlight& oldest = m_owed.front();
        const CSeconds waited = Seconds(m_clock.NowMs() - oldest.m_llSentAtMs);
        request = KX_TR(
                      "%1 - wartet seit %2,%3 s auf die Antwort (nach %4 s wird die Verbindung "
                      "beendet)")
                      .Arg(Shortened(oldest.m_strAsked))
                      .Arg(waited.m_strWhole)
                      .Arg(waited.m_strTenth)
                      .Arg(std::to_string(kAnswerTimeoutMs / 1000));
        if (oldest.m_uListGeneration != m_uListGeneration) {
            request += KX_TR(", die Liste wurde seither zurückgesetzt");
        }
    } else if (m_passwordWait.m_bLogin || m_passwordWait.m_bRequest) {
        request =
            KX_TR("%1 - wartet auf das Passwort aus dem Schlüsselbund")
                .Arg(m_passwordWait.m_bLogin ? std::string("LOGIN")
                                             : Shortened(m_passwordWait.m_request.m_strAsked));
    } else if (m_eSocket == ESocket::DirectConnecting) {
        request = KX_TR("LOGIN - die Verbindung zum Server wird aufgebaut");
    } else if (m_eSocket == ESocket::ProxyConnecting) {
        request = KX_TR("%1 - die Verbindung zum Proxy wird aufgebaut")
                      .Arg(Shortened(m_pendingRequest.m_strAsked));
    } else {
        request = KX_TR("keine");
    }
    return KX_TR("\r\nAnfrage: %1").Arg(request);
}

// Searches from the front, so the first match wins if an ID occurs twice. The index holds only
// until links are removed.
int CServerConnection::FindLinkByID(int id) const {
    if (m_pMainDialog == nullptr) return -1;
    const CLinkArray& links = m_pMainDialog->Links();
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (links[i]->HasID(id)) return static_cast<int>(i);
    }
    return -1;
}
