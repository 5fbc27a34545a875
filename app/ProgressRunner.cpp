// The step loop and its progress dialog.
#include "app/ProgressRunner.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

// Wakes the loop while a step waits for a worker, so the bar moves and the end is seen soon.
constexpr int kWaitTickMs = 10;
constexpr int kBarRange = 1000;

}  // namespace

CProgressRunner::CProgressRunner(QWidget* owner, QString title, QString label)
    : m_pOwner(owner), m_strTitle(std::move(title)), m_strLabel(std::move(label)) {}

bool CProgressRunner::Run(const Step& step, const std::function<bool()>& stop) {
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QDialog> dialog;
    QProgressBar* bar = nullptr;
    QTimer wake;
    wake.start(kWaitTickMs);
    for (;;) {
        double fraction = 0;
        const EStep s = step(fraction);
        if (s == EStep::kDone) return true;
        if (stop && stop()) return false;
        if (dialog == nullptr && clock.elapsed() >= kShowAfterMs) {
            // Not modal: input is held back by the loop below, and a modal dialog would
            // let it through to itself.
            dialog = std::make_unique<QDialog>(
                m_pOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
            dialog->setWindowTitle(m_strTitle);
            auto* layout = new QVBoxLayout(dialog.get());
            layout->addWidget(new QLabel(m_strLabel, dialog.get()));
            bar = new QProgressBar(dialog.get());
            bar->setRange(0, kBarRange);
            bar->setMinimumWidth(260);
            layout->addWidget(bar);
            dialog->show();
        }
        if (bar != nullptr) bar->setValue(static_cast<int>(fraction * kBarRange));
        QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeUserInputEvents;
        if (s == EStep::kWait) flags |= QEventLoop::WaitForMoreEvents;
        QCoreApplication::processEvents(flags);
    }
}
