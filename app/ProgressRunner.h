// Long work of the main window (the import or export of a big list) done in bounded steps
// between events, so the window keeps painting and replies and timer ticks are still handled.
// Input is held back while it runs, so the user cannot change the list under it; work that
// lasts longer than about half a second shows its progress in a small dialog.
#pragma once

#include <QString>

#include <functional>

class QWidget;

class CProgressRunner {
public:
    enum class EStep {
        kMore,  // did a bounded piece of work; call again after the pending events
        kWait,  // waits for work elsewhere (a worker thread); call again a little later
        kDone,
    };
    // A step reports how far the whole work is, from 0 to 1.
    using Step = std::function<EStep(double& fraction)>;

    static constexpr int kShowAfterMs = 500;

    CProgressRunner(QWidget* owner, QString title, QString label);

    // Calls `step` until it says kDone (true) or `stop` says true between two steps (false).
    bool Run(const Step& step, const std::function<bool()>& stop);

private:
    QWidget* m_pOwner;
    QString m_strTitle;
    QString m_strLabel;
};
