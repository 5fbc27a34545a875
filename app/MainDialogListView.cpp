// The view of the main window's link list: the filter line and the status choice above it,
// the sort by a click on a column's heading, the counts in the status line, and the keys
// that reach the list from anywhere in the window (Ctrl+F, F5). What they pick and order is
// the view's only; the list itself keeps its order.
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QShortcut>
#include <QTimer>

#include "app/LinkListModel.h"
#include "app/MainDialog.h"
#include "app/MainDialogIds.h"
#include "app/UiText.h"
#include "platform/ListCtrl.h"
#include "platform/Translation.h"
#include "platform/Win1252.h"

using namespace MainDialogIds;
using UiText::Grouped;
using UiText::Text;

namespace {

// The status choice's entries, in their order, with the class each picks (-1: every link).
struct CStateEntry {
    CSource m_text;
    // Serves twice: as the entry's item data, which ApplyListQuery reads back, and in ShowCounts
    // as the index into the counts, so a value other than -1 has to be an ELinkClass.
    int m_iClass;
};
// ShowCounts pairs entry i of the box with element i here, so the box has to be filled from this
// table in this order.
constexpr CStateEntry kStateEntries[] = {
    {KX_TR("Alle"), -1},
    {KX_TR("Lokal"), static_cast<int>(ELinkClass::kLocal)},
    {KX_TR("Läuft"), static_cast<int>(ELinkClass::kRunning)},
    {KX_TR("Fertig"), static_cast<int>(ELinkClass::kFinished)},
    {KX_TR("Fehler"), static_cast<int>(ELinkClass::kFailed)},
};

// The counts are shown at most this often while replies change the links.
constexpr int kCountsMs = 200;

}  // namespace

// Has to run before SetUpListView: that ends in ShowCounts, which uses m_countsTimer without a
// null check.
void CMainDialog::RouteListViewCommands() {
    OnCommand(kCmdRemoveFinished, [this] { OnRemoveFinished(); });
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        if (auto* filter = Item<QLineEdit>(kIdFilter)) {
            filter->setFocus(Qt::ShortcutFocusReason);
            filter->selectAll();
        }
    });
    auto* update = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(update, &QShortcut::activated, this, [this] { OnUpdateButton(); });
    m_countsTimer = new QTimer(this);
    m_countsTimer->setSingleShot(true);
    m_countsTimer->setInterval(kCountsMs);
    connect(m_countsTimer, &QTimer::timeout, this, [this] { ShowCounts(); });
}

void CMainDialog::SetUpListView() {
    connect(m_listModel.get(), &CLinkListModel::CountsChanged, this, [this] {
        // A running timer is left alone, not restarted: changes at 0, 50 and 150 ms give one
        // display at 200 ms, whereas restarting would put it off for as long as replies keep
        // coming.
        if (!m_countsTimer->isActive()) m_countsTimer->start();
    });
    connect(m_listModel.get(), &CLinkListModel::QueryApplied, this, [this] { ShowCounts(); });
    connect(m_listCtrl, &CListCtrl::DeletePressed, this, [this] { OnRemoveSelected(); });
    connect(m_listCtrl, &CListCtrl::CopyPressed, this, [this] { OnCopyUrls(); });
    connect(m_listCtrl, &CListCtrl::PastePressed, this, [this] { OnPaste(); });
    connect(m_listCtrl, &CListCtrl::Dropped, this, [this](const QMimeData* data) {
        if (data != nullptr) OnListDrop(*data);
    });

    QHeaderView* header = m_listCtrl->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int column) { OnHeaderClicked(column); });

    auto* filter = Item<QLineEdit>(kIdFilter);
    auto* choice = Item<QComboBox>(kIdStateChoice);
    // Each is named by the label before it, as a screen reader reads it (the choice would
    // otherwise be named by its entry).
    auto name = [](QLabel* label, QWidget* control) {
        if (label == nullptr || control == nullptr) return;
        label->setBuddy(control);
        // The "&" marks the label's mnemonic and has no place in a spoken name.
        control->setAccessibleName(label->text().remove(u'&'));
    };
    name(Item<QLabel>(kIdFilterLabel), filter);
    name(Item<QLabel>(kIdStateLabel), choice);
    if (filter != nullptr) {
        filter->setPlaceholderText(Translation::Text(KX_TR("URL oder Dateiname (Strg+F)")));
        filter->setClearButtonEnabled(true);
        filter->installEventFilter(this);
        // Fires for changes made by the program too, so the clear() on Escape in eventFilter also
        // resets the query.
        connect(filter, &QLineEdit::textChanged, this, [this] { ApplyListQuery(); });
    }
    if (choice != nullptr) {
        for (const CStateEntry& e : kStateEntries) {
            choice->addItem(Translation::Text(e.m_text), e.m_iClass);
        }
        choice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // Connected only after the entries are in: the first addItem makes entry 0 current and
        // would already run a query.
        connect(choice, &QComboBox::currentIndexChanged, this, [this] { ApplyListQuery(); });
    }
    if (auto* counts = Item<QLabel>(kIdCounts)) {
        counts->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    ShowCounts();
}

// Sees the filter line's keys before the line does. Returning true ends the event here, so neither
// the line nor the window gets that key; all else goes on to CDialog.
bool CMainDialog::eventFilter(QObject* watched, QEvent* event) {
    auto* filter = Item<QLineEdit>(kIdFilter);
    if (watched == filter && filter != nullptr && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            // Escape empties a filter; it never ends the window from here.
            if (!filter->text().isEmpty()) filter->clear();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The filter follows every keystroke already: Enter takes the list's first row.
            if (m_listModel->rowCount() > 0 && key->modifiers() == Qt::NoModifier) {
                m_listCtrl->setFocus(Qt::OtherFocusReason);
                m_listCtrl->selectRow(0);
                // OnUpdateLink and OnReget go by the selection mark, not by the selected rows, so
                // it has to move along with the selection.
                m_listCtrl->SetSelectionMark(0);
            }
            return true;
        }
    }
    return CDialog::eventFilter(watched, event);
}

// Starts from the model's present query, so filter text and class survive a new sort. Three clicks
// on column 2 give 2 ascending, 2 descending, then -1 (no sort); a click on another column starts
// that one ascending.
void CMainDialog::OnHeaderClicked(int column) {
    CListQuery query = m_listModel->Query();
    // Ascending, descending, then the list's own order again.
    if (query.m_iSortColumn != column) {
        query.m_iSortColumn = column;
        query.m_bDescending = false;
    } else if (!query.m_bDescending) {
        query.m_bDescending = true;
    } else {
        query.m_iSortColumn = -1;
        query.m_bDescending = false;
    }
    QHeaderView* header = m_listCtrl->horizontalHeader();
    if (query.m_iSortColumn < 0) {
        header->setSortIndicatorShown(false);
    } else {
        header->setSortIndicator(query.m_iSortColumn,
                                 query.m_bDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
        header->setSortIndicatorShown(true);
    }
    m_listModel->SetQuery(query);
    ShowCounts();
}

// Reads both controls whichever of them changed, and leaves the sort as it is. A control the
// window lacks leaves its part of the query untouched.
void CMainDialog::ApplyListQuery() {
    CListQuery query = m_listModel->Query();
    if (auto* filter = Item<QLineEdit>(kIdFilter)) {
        // The same conversion OnPaste applies to clipboard text, so typed characters take the form
        // they have in pasted ones.
        query.m_strText = Win1252::FromQStringPercentEncoded(filter->text());
    }
    if (auto* choice = Item<QComboBox>(kIdStateChoice)) {
        // Without a current entry the data would convert to 0, a class index, instead of -1 for
        // every link.
        query.m_iClass = choice->currentIndex() < 0 ? -1 : choice->currentData().toInt();
    }
    m_listModel->SetQuery(query);
    ShowCounts();
}

// Reads the query back from the model, so callers set a new query first. The counts per class come
// from the same object as the total, not from the rows the filter leaves.
void CMainDialog::ShowCounts() {
    if (m_listModel == nullptr) return;
    // This display covers whatever change the timer was waiting to show.
    m_countsTimer->stop();
    const CLinkCounts& counts = m_listModel->Counts();
    const std::string total = Grouped(static_cast<long long>(counts.Total()));
    auto of = [&](ELinkClass c) { return Grouped(static_cast<long long>(counts.Of(c))); };
    CText text;
    // With a filter set, 3 matches among 40 links read "3 von 40 Links"; while the model is still
    // computing, no number of matches is given.
    if (m_listModel->Query().m_iClass >= 0 || !m_listModel->Query().m_strText.empty()) {
        text = m_listModel->Computing()
                   ? KX_TR("Filter … von %1 Links").Arg(total)
                   : KX_TR("%1 von %2 Links").Arg(Grouped(m_listModel->rowCount())).Arg(total);
    } else {
        text = KX_TR("%1 Links").Arg(total);
    }
    text += KX_TR(" – lokal %1, läuft %2, fertig %3, Fehler %4")
                .Arg(of(ELinkClass::kLocal))
                .Arg(of(ELinkClass::kRunning))
                .Arg(of(ELinkClass::kFinished))
                .Arg(of(ELinkClass::kFailed));
    if (auto* label = Item<QLabel>(kIdCounts)) label->setText(Translation::Text(text));
    if (auto* choice = Item<QComboBox>(kIdStateChoice)) {
        for (int i = 0; i < choice->count() && i < static_cast<int>(std::size(kStateEntries));
             ++i) {
            const int c = kStateEntries[i].m_iClass;
            // The sign is checked first, as -1 must not become an array index.
            const std::size_t n = c < 0 ? counts.Total() : counts.m_n[static_cast<std::size_t>(c)];
            // Gives "Fertig (12)", for example. Changing an entry's text leaves the current index
            // alone, so this does not call ApplyListQuery, which would come back here.
            choice->setItemText(i, Translation::Text(KX_TR("%1 (%2)")
                                                         .Arg(kStateEntries[i].m_text)
                                                         .Arg(Grouped(static_cast<long long>(n)))));
        }
    }
}

// The text is kept even when the window has no notice label, so NoticeText can still return it.
void CMainDialog::SetNotice(const CText& text) {
    m_notice = text;
    if (auto* label = Item<QLabel>(kIdNotice)) {
        label->setText(Translation::Text(text));
        CDialog::FitStatic(label);
    }
}

// Returns the German wording, whatever language the label shows.
std::string CMainDialog::NoticeText() const {
    return m_notice.German();
}
