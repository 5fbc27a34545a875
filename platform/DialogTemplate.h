// A dialog's layout as data: caption, size and controls in dialog units, read from the
// template files in res/ (their format is described at the top of res/MainDialog.dlg).
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

// Window styles of a dialog.
enum EDialogStyle : unsigned {
    kDsSysMenu = 1u << 0,
    kDsMinimizeBox = 1u << 1,
    kDsMaximizeBox = 1u << 2,
    kDsVisible = 1u << 3,
    kDsThickFrame = 1u << 4,  // a frame the user can drag: the window can be resized
};

// Styles of a control.
enum EControlStyle : unsigned {
    kCsDefault = 1u << 0,  // the default push button (Enter presses it)
    kCsDisabled = 1u << 1,
    kCsPassword = 1u << 2,  // an edit that shows masking characters
    kCsReadOnly = 1u << 3,
    kCsMultiLine = 1u << 4,
    kCsGroup = 1u << 5,  // starts a group (radio buttons up to the next group start)
    kCsHidden = 1u << 6,
    kCsBorder = 1u << 7,
    kCsLeftText = 1u << 8,  // check box or radio with its text left of the box
    kCsCenter = 1u << 9,
    kCsRight = 1u << 10,
    kCsVScroll = 1u << 11,
    kCsHScroll = 1u << 12,
    kCsWantReturn = 1u << 13,
    // How a control follows a resizable dialog (kDsThickFrame): it keeps its distance from
    // the right or the bottom edge, or grows with the width or the height. A control without
    // any of these keeps its place and size.
    kCsMoveRight = 1u << 14,
    kCsMoveDown = 1u << 15,
    kCsGrowWidth = 1u << 16,
    kCsGrowHeight = 1u << 17,
};

enum class EControlKind {
    kStatic,
    kGroupBox,
    kCheckBox,
    kRadio,
    kButton,
    kEdit,
    kListView,
    kIcon,
    kComboBox,  // a drop-down list to choose from (its entries are set by code)
};

struct CControlTemplate {
    int m_iId = -1;  // -1: a control no code looks up
    EControlKind m_eKind = EControlKind::kStatic;
    QString m_strText;
    int m_x = 0, m_y = 0, m_cx = 0, m_cy = 0;  // dialog units
    unsigned m_uStyle = 0;
};

class CDialogTemplate {
public:
    // Reads one template from the file's bytes (UTF-8). On failure `error` names the line.
    bool Parse(const QByteArray& text, QString& error);

    const CControlTemplate* Find(int id) const;

    // Every text of the template that the user reads, in template order: the caption, then
    // the texts of statics, group boxes, check boxes, radios and buttons that have one (an
    // edit's text is the user's, an icon's names the icon). The catalog is made from these,
    // and the loading translates them (CResources).
    void ForEachShownText(const std::function<void(QString& text)>& visit);

    int m_iId = 0;
    QString m_strCaption;
    int m_iWidth = 0, m_iHeight = 0;  // dialog units
    QString m_strFont;                // the face the layout was drawn with; the desktop
    int m_iFontPoints = 8;            // font is used, see CDialog::DialogFont
    unsigned m_uStyle = kDsSysMenu;
    int m_iMenuId = 0;                         // 0: no menu bar
    std::vector<CControlTemplate> m_controls;  // in template order (also the tab order)
};
