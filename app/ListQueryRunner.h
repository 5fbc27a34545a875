// Runs the link list's filter and sort away from the UI thread: each query on worker threads
// of its own, a newer one cancelling the older, the keys of a report column taken on the UI
// thread in slices between events first. The result comes back through the event loop.
#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "model/Link.h"
#include "model/LinkQuery.h"

class CListQueryRunner : public QObject {
    Q_OBJECT

public:
    // The rows of a query over the first `links` links of the list, and the row of each of
    // those links (-1: not shown).
    using CDone = std::function<void(std::vector<std::int32_t> rows,
                                     std::vector<std::int32_t> inverse, std::size_t links)>;

    CListQueryRunner(const CLinkArray& links, CDone done, QObject* parent = nullptr);
    ~CListQueryRunner() override;

    // Starts the query over the list as it is now (`classes`: the class of each link).
    // A query under way is cancelled: its result never arrives.
    void Start(const CListQuery& query, const std::vector<std::uint8_t>& classes);
    // Cancels what is under way and waits for its threads (they read the links): before
    // links are removed or the list is emptied.
    void Stop();
    // Cancels what is under way, links staying: its result never arrives.
    void Cancel();
    bool Running() const { return m_pJob != nullptr; }
    // The list was loaded: the copy of its pointers that a query takes is made now, while the
    // start-up waits anyway, rather than at the first keystroke.
    void Prepare();

    // Links taken per slice of a report column's keys on the UI thread.
    static constexpr std::size_t kKeySlice = 50000;

private:
    struct CJob;
    void TakeKeys();
    void Launch();
    void Reap(bool all);

    const CLinkArray& m_links;
    CDone m_done;
    QTimer m_slices;  // the next slice of keys
    std::shared_ptr<CJob> m_pJob;
    std::vector<std::shared_ptr<CJob>> m_old;  // cancelled, their threads still to join
    // The copy of the list's pointers of a job that ended, kept for the next one: its pages
    // are faulted in already, and its first m_nSpareValid pointers are still the list's (links
    // are only appended between two Stop() calls), so the next job copies only the links
    // appended since.
    std::vector<const CLink*> m_spare;
    std::size_t m_nSpareValid = 0;
    unsigned m_uGeneration = 0;
};
