// Acting on one of the program's dialogs as the user would: typing into a field, clicking a
// button, and acting on the dialog once its modal run has begun.
#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QString>
#include <QTimer>

#include <functional>

#include "platform/Dialog.h"

// Queues `act` to run on `dlg` once its modal run has begun (the caller starts that run next).
// A dialog `act` leaves open (a failed ASSERT returned early) is ended with -2, so no case can
// hang.
inline void ActOnDialog(CDialog& dlg, const std::function<void()>& act) {
    QTimer::singleShot(0, &dlg, [&dlg, act] {
        act();
        if (dlg.isVisible()) {
            dlg.EndDialog(-2);
        }
    });
}

// Puts `text` into the edit field `id`, as typing it would.
inline void Type(const CDialog& dlg, int id, const QString& text) {
    dlg.Item<QLineEdit>(id)->setText(text);
}

// Clicks the button or check box `id`.
inline void Click(const CDialog& dlg, int id) {
    dlg.Item<QAbstractButton>(id)->click();
}
