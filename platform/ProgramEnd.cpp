// The program's end state and the modal runs that give way to it.
#include "platform/ProgramEnd.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace {

// The instance the modal runs ask; set by its constructor, as the termination signals'
// handlers are (one per process).
CProgramEnd* s_current = nullptr;

}  // namespace

CProgramEnd::CProgramEnd(QObject* parent) : QObject(parent) {
    if (s_current == nullptr) {
        s_current = this;
    }
}

CProgramEnd::~CProgramEnd() {
    if (s_current == this) {
        s_current = nullptr;
    }
}

bool CProgramEnd::IsCurrent() const {
    return s_current == this;
}

void CProgramEnd::Request() {
    if (m_bRequested) {
        return;
    }
    m_bRequested = true;
    emit Requested();
    // Every open modal loop is told to end; each returns once the loops inside it have
    // (Qt unwinds them innermost first), and RunModal then reports the run as cancelled.
    // Boxes that Qt opens of its own (a file dialog's question) are closed the same way.
    std::vector<QPointer<QDialog>> open;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (dialog != nullptr && dialog->isVisible() &&
            (dialog->isModal() || dialog->windowModality() != Qt::NonModal)) {
            open.emplace_back(dialog);
        }
    }
    for (const QPointer<QDialog>& dialog : open) {
        if (dialog != nullptr) {
            dialog->done(QDialog::Rejected);
        }
    }
}

bool CProgramEnd::IsEnding() {
    return s_current != nullptr && s_current->m_bRequested;
}

std::optional<int> CProgramEnd::RunModal(QDialog& dialog) {
    if (IsEnding()) {
        return std::nullopt;
    }
    const int result = dialog.exec();
    if (IsEnding()) {
        return std::nullopt;
    }
    return result;
}
