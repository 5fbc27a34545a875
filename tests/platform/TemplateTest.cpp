// Reading dialog templates and menus: the forms the resource files use, and the mistakes a
// hand-written file can hold.
#include <QRect>

#include <gtest/gtest.h>

#include "platform/DialogTemplate.h"
#include "platform/MenuTemplate.h"

// One template holds every form at once: comments on their own line and after a control, optional
// lines before the controls, an id of -1, escapes in a text and several style words in a row.
TEST(DialogTemplateTest, ReadsCaptionSizeMenuAndControlsWithStyles) {
    // The C++ literal adds a layer of escapes. The parser sees "Port \"x\"\nzwei" with real
    // backslashes and must turn them into two quotes and a line end.
    const QByteArray text =
        "# comment line\n"
        "dialog 131 \"Server - Einstellungen\" 286 162\n"
        "font \"MS Sans Serif\" 8\n"
        "style sysmenu minimizebox\n"
        "menu 129\n"
        "control 1006 edit \"\" 50 60 80 12 password   # trailing comment\n"
        "control 1020 checkbox \"Proxy\" 150 10 40 10 lefttext group\n"
        "control -1 static \"Port \\\"x\\\"\\nzwei\" 5 5 30 8\n"
        "control 1 button \"OK\" 7 140 50 14 default disabled\n";
    CDialogTemplate t;
    QString error;
    ASSERT_TRUE(t.Parse(text, error)) << error.toStdString();
    EXPECT_EQ(t.m_iId, 131);
    EXPECT_EQ(t.m_strCaption, QStringLiteral("Server - Einstellungen"));
    EXPECT_EQ(t.m_iWidth, 286);
    EXPECT_EQ(t.m_iHeight, 162);
    EXPECT_EQ(t.m_iMenuId, 129);
    EXPECT_EQ(t.m_uStyle, unsigned(kDsSysMenu | kDsMinimizeBox));
    ASSERT_EQ(t.m_controls.size(), 4u);
    // Controls keep the order of the text, so the index follows the lines. The style must be
    // exactly the password flag, which also shows that the words of the trailing comment were not
    // taken for styles.
    EXPECT_EQ(t.m_controls[0].m_eKind, EControlKind::kEdit);
    EXPECT_EQ(t.m_controls[0].m_uStyle, unsigned(kCsPassword));
    EXPECT_EQ(t.m_controls[1].m_uStyle, unsigned(kCsLeftText | kCsGroup));
    EXPECT_EQ(t.m_controls[2].m_strText, QStringLiteral("Port \"x\"\nzwei"));
    EXPECT_EQ(t.m_controls[3].m_uStyle, unsigned(kCsDefault | kCsDisabled));
    // Find goes by the control's id, not its position: id 1 is the last of the four. An unknown id
    // gives null. The four numbers are x, y, width and height.
    const CControlTemplate* ok = t.Find(1);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(QRect(ok->m_x, ok->m_y, ok->m_cx, ok->m_cy), QRect(7, 140, 50, 14));
    EXPECT_EQ(t.Find(4711), nullptr);
}

TEST(DialogTemplateTest, RefusesBrokenTemplatesNamingTheLine) {
    struct Case {
        const char* text;
        const char* line;
    };
    const Case cases[] = {
        {"control 1 button \"OK\" 1 2 3 4\n", "line 1"},                     // no dialog line
        {"dialog 1 \"A\" 10 10\ncontrol 1 knob \"x\" 1 2 3 4\n", "line 2"},  // unknown kind
        {"dialog 1 \"A\" 10 10\ncontrol 1 edit \"x\" 1 2 3\n", "line 2"},    // missing height
        {"dialog 1 \"A\" 10 10\ncontrol 1 edit \"x 1 2 3 4\n", "line 2"},    // open quote
        {"dialog 1 \"A\" 10 10\ncontrol 1 edit \"x\" 1 2 3 4 shiny\n", "line 2"},
        {"dialog 1 \"A\" 10 10\ncontrol 5 edit \"\" 1 2 3 4\ncontrol 5 edit \"\" 1 2 3 4\n",
         "line 3"},  // id twice
        {"dialog 1 \"A\" 10 ten\n", "line 1"},
        {"", "no dialog"},
    };
    for (const Case& c : cases) {
        CDialogTemplate t;
        QString error;
        EXPECT_FALSE(t.Parse(c.text, error)) << c.text;
        EXPECT_TRUE(error.contains(QLatin1String(c.line)))
            << c.text << " -> " << error.toStdString();
    }
}

// Menus nest, so besides unreadable words the pairing of popup and end can be wrong. A popup left
// open shows only when the text is over, while an end too many shows at its own line.
TEST(MenuTemplateTest, RefusesBrokenMenus) {
    const char* cases[] = {
        "popup \"A\"\nend\n",                           // no menu line
        "menu 1\npopup \"A\"\nitem 5 \"x\"\n",          // popup not closed
        "menu 1\nend\n",                                // end without popup
        "menu 1\nitem 5 \"x\"\n",                       // item outside a popup
        "menu 1\npopup \"A\"\nitem five \"x\"\nend\n",  // id not a number
        "menu 1\npopup \"A\"\nitem 5 \"x\" shiny\nend\n",
    };
    for (const char* text : cases) {
        CMenuTemplate m;
        QString error;
        EXPECT_FALSE(m.Parse(text, error)) << text;
        // Only the presence of a message is required here, not the line it names.
        EXPECT_FALSE(error.isEmpty());
    }
}
