// The main window helpers of the widget and end-to-end tests.
#include "tests/support/MainWindowHelpers.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/MainDialog.h"
#include "platform/ListCtrl.h"

// Reads the window through its label and its list's model, so the tests compare what is shown, and
// drives its modal run by timers queued before DoModal.
QString StatusLine(const CMainDialog& w) {
    return w.Item<QLabel>(1017)->text();
}

bool StatusLineIs(const CMainDialog& w, const QString& pattern) {
    QString full = pattern;
    // Only the shape of a time is checked: 99:99:99 would match as well.
    full.replace(QStringLiteral("%T"), QStringLiteral("\\d\\d:\\d\\d:\\d\\d"));
    const QRegularExpression re(QRegularExpression::anchoredPattern(full));
    return re.match(StatusLine(w)).hasMatch();
}

QString Cell(const CMainDialog& w, int row, int column) {
    const QAbstractItemModel* m = w.m_listCtrl->model();
    return m->data(m->index(row, column)).toString();
}

int RunActing(CMainDialog& dlg, const std::function<void(CMainDialog&)>& act, int boundMs) {
    // A zero timer fires only from an event loop, here the one DoModal starts, so `act` meets the
    // open window.
    QTimer::singleShot(0, &dlg, [&] {
        act(dlg);
        if (dlg.isVisible()) {
            dlg.close();
        }
    });
    QTimer::singleShot(boundMs, &dlg, [&] {
        ADD_FAILURE() << "window did not end";
        dlg.EndDialog(-2);
    });
    return dlg.DoModal();
}
