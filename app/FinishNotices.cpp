// The desktop notices for finished downloads.
#include "app/FinishNotices.h"

#include <utility>

#include "app/UiText.h"

using UiText::Number;

// The timer is single-shot: each wait is started explicitly, by LinkFinished or by OnTimeout when
// a batch is still running.
CFinishNotices::CFinishNotices(INotifier& notifier, std::function<bool()> batchRunning,
                               QObject* parent)
    : QObject(parent), m_notifier(notifier), m_batchRunning(std::move(batchRunning)) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimeout(); });
}

// A timer already running keeps its old interval; the new settle time counts from its next start,
// the new bound from the next timeout.
void CFinishNotices::SetTimes(int settleMs, int maxWaitMs) {
    m_iSettleMs = settleMs;
    m_iMaxWaitMs = maxWaitMs;
}

// Only collects and restarts the wait; the notice itself goes out from OnTimeout through Flush.
void CFinishNotices::LinkFinished(const CLink& link) {
    std::string url;
    // Code 2 is "finished" with "no error"; any other error text is a failure.
    const bool failed = link.GetURL(url) != 2;
    // Only the first link of a group starts this clock, so the bound is measured from the link
    // that has waited longest.
    if (m_group.m_nDone + m_group.m_nFailed == 0) {
        m_firstWaiting.start();
    }
    (failed ? m_group.m_nFailed : m_group.m_nDone) += 1;
    // Past kListed only the counters grow; Compose gets the number of unnamed links from the
    // difference.
    if (m_group.m_listed.size() < kListed) {
        std::string name = link.GetFileName();
        // The texts are stored instead of the link, so the notice can still be composed after the
        // link has left the list.
        m_group.m_listed.push_back(
            {name.empty() ? std::move(url) : std::move(name), failed, std::string(link.Error())});
    }
    // Starting again pushes the timeout back: with 500 ms, links at 0, 300 and 600 ms share one
    // timeout at 1100 ms.
    m_timer.start(m_iSettleMs);
}

void CFinishNotices::OnTimeout() {
    // A batch that goes on may finish more links: they join this notice, up to a bound.
    if (m_batchRunning() && m_firstWaiting.elapsed() < m_iMaxWaitMs) {
        m_timer.start(m_iSettleMs);
        return;
    }
    Flush();
}

void CFinishNotices::Flush() {
    if (m_group.m_nDone + m_group.m_nFailed == 0) {
        return;
    }
    const CDesktopNotice notice = Compose(m_group);
    // The group is emptied before the notifier is called, so a link reported during that call
    // would open a new group instead of being lost with the old one.
    m_group = CGroup();
    m_notifier.Notify(notice);
}

CDesktopNotice CFinishNotices::Compose(const CGroup& group) {
    CDesktopNotice notice;
    notice.m_bError = group.m_nFailed > 0;
    const std::size_t total = group.m_nDone + group.m_nFailed;
    // The second test guards front(), as a caller of this public function may pass counts without
    // names.
    if (total == 1 && !group.m_listed.empty()) {
        const CFinished& f = group.m_listed.front();
        if (!f.m_bFailed) {
            notice.m_summary = KX_TR("Download fertig: %1").Arg(f.m_strName);
        } else {
            notice.m_summary = KX_TR("Download fehlgeschlagen: %1").Arg(f.m_strName);
            // The server's error text, as it came.
            notice.m_body = CText::Value(f.m_strError);
        }
        return notice;
    }
    const std::string done = Number(group.m_nDone);
    const std::string failed = Number(group.m_nFailed);
    if (group.m_nFailed == 0) {
        notice.m_summary = KX_TR("%1 Downloads fertig").Arg(done);
    } else if (group.m_nDone == 0) {
        notice.m_summary = KX_TR("%1 Downloads fehlgeschlagen").Arg(failed);
    } else {
        notice.m_summary = KX_TR("%1 Downloads fertig, %2 fehlgeschlagen").Arg(done).Arg(failed);
    }
    // The names keep the order in which the links finished, one to a line, with the line break set
    // before each entry but the first.
    for (const CFinished& f : group.m_listed) {
        if (!notice.m_body.Empty()) {
            notice.m_body += CText::Value("\n");
        }
        if (!f.m_bFailed) {
            notice.m_body += CText::Value(f.m_strName);
        } else if (f.m_strError.empty()) {
            notice.m_body += KX_TR("%1 (fehlgeschlagen)").Arg(f.m_strName);
        } else {
            notice.m_body += KX_TR("%1 (fehlgeschlagen: %2)").Arg(f.m_strName).Arg(f.m_strError);
        }
    }
    // With 8 links finished and 5 named, the last line counts the other 3.
    if (total > group.m_listed.size()) {
        notice.m_body += KX_TR("\nund %1 weitere").Arg(Number(total - group.m_listed.size()));
    }
    return notice;
}
