// The dialog base: a window built from a template in res/ (or one given by code), controls
// found by id, and the data exchange between controls and members in both directions.
// Modal and modeless use, OK/Cancel/close handling and Enter/Escape follow the Windows
// dialogs the program was designed on.
#pragma once

#include <QDialog>
#include <QHash>

#include <functional>
#include <memory>
#include <string>

#include "platform/AnchorLayout.h"
#include "platform/DialogTemplate.h"
#include "platform/WinIds.h"

class CDataExchange;
class IMessageBoxService;
class QButtonGroup;
class QLabel;
class QMenuBar;

class CDialog : public QDialog {
    Q_OBJECT

public:
    // The template is looked up among the resources when the window is first built.
    CDialog(int templateId, IMessageBoxService& messageBoxes, QWidget* parent = nullptr);
    // A template given by code (tests, generated dialogs).
    CDialog(CDialogTemplate dialogTemplate, IMessageBoxService& messageBoxes,
            QWidget* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog modally: builds the window on first use, calls OnInitDialog, and
    // returns the result given to EndDialog (IDOK, IDCANCEL, ...), or -1 when the window
    // could not be built. IDCANCEL without a run while the program ends (CProgramEnd), and
    // when its end closed the dialog.
    virtual int DoModal();
    // Builds the window without showing it and calls OnInitDialog (a modeless dialog shows
    // itself later). False when the template is missing or broken (see BuildError).
    bool CreateModeless();
    // Builds the window once; later calls do nothing. Public so owners can reach controls
    // before the first showing.
    bool Create();
    const QString& BuildError() const { return m_strBuildError; }

    // The control with that id, or nullptr.
    QWidget* GetDlgItem(int id) const;
    template <class T>
    T* Item(int id) const {
        return qobject_cast<T*>(GetDlgItem(id));
    }
    void SetDlgItemText(int id, const std::string& text);
    // The radio buttons of the group that begins at control `firstId`.
    QButtonGroup* RadioGroup(int firstId) const;
    QMenuBar* MenuBar() const { return m_pMenuBar; }
    // The menu entry with that command id, or nullptr.
    QAction* MenuAction(int command) const;

    // The data exchange: towards the controls (false) or into the members with their checks
    // (true). False when a field failed; the user has then been told and the focus is on it.
    bool UpdateData(bool bSaveAndValidate = true);

    // Ends a modal run with `result` (a modeless dialog is hidden).
    void EndDialog(int result);

    // A control's click (a button, a check box) or a menu command calls `handler`. Without a
    // handler, id 1 runs OnOK and id 2 runs OnCancel.
    void OnCommand(int id, std::function<void()> handler);

    // A message box owned by this dialog.
    int MessageBox(const std::string& text, const std::string& title = {}, unsigned type = MB_OK);
    IMessageBoxService& MessageBoxes() const { return m_messageBoxes; }

    // Dialog units to pixels with this dialog's font, as Windows does: x by a quarter of the
    // average character width, y by an eighth of the character height.
    QRect MapDialogRect(const QRect& dialogUnits) const;
    // The average character width and the height, in pixels, of `font`.
    static QSize BaseUnits(const QFont& font);

    const CDialogTemplate& Template() const { return m_template; }

    // Widens a one-line static to its text when the text is wider than the template's
    // rectangle (never past the dialog's edge). The exchange calls it after every new text.
    static void FitStatic(QLabel* label);

protected:
    // Moves every field between its control and its member, in the dialog's fixed order.
    virtual void DoDataExchange(CDataExchange& dx);
    // Runs when the dialog starts; the base writes the members into the controls.
    virtual bool OnInitDialog();
    // OK: take the fields over and end with IDOK when every field passes.
    virtual void OnOK();
    // Cancel, Escape: end with IDCANCEL.
    virtual void OnCancel();
    // The window's close request (close box, Alt+F4): the base treats it as Cancel.
    virtual void OnClose();
    // A command without a handler of its own.
    virtual void OnUnhandledCommand(int id);
    // For a dialog that keeps the last entry rather than showing stored settings: after a
    // Cancel (or Escape, or the close box) the next showing starts with the fields as they
    // were typed, not refilled from the members, so nothing typed is lost.
    void KeepFieldsOnCancel() { m_bKeepFieldsOnCancel = true; }

    void accept() override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A resizable dialog (kDsThickFrame) lays its controls out for the new size.
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class CDataExchange;
    void DispatchCommand(int id);
    QWidget* MakeControl(const CControlTemplate& c, QWidget* parent, QButtonGroup*& radioGroup);

    CDialogTemplate m_template;
    int m_iTemplateId = 0;
    bool m_bHaveTemplate = false;
    bool m_bBuilt = false;
    QString m_strBuildError;
    IMessageBoxService& m_messageBoxes;
    QMenuBar* m_pMenuBar = nullptr;
    QHash<int, QWidget*> m_items;
    QHash<int, QButtonGroup*> m_radioGroups;  // by the id of the group's first radio
    QHash<int, std::function<void()>> m_handlers;
    CAnchorLayout m_layout;  // empty for a dialog of fixed size
    bool m_bKeepFieldsOnCancel = false;
    bool m_bFieldsAsTyped = false;  // the last showing was cancelled: its fields stand
};
