// The user's language: which one the desktop asks for and the choice overrides, the
// program's texts and the templates in it, values left as they are, and Qt's own texts
// (the standard buttons) in the same language.
#include <QCoreApplication>
#include <QMap>

#include <gtest/gtest.h>

#include "platform/DialogTemplate.h"
#include "platform/MenuTemplate.h"
#include "platform/Resources.h"
#include "platform/Translation.h"

namespace {

using namespace std::string_literals;

// One desktop: the variables it sets and the language that must follow from them. A variable
// missing from the map is unset.
struct CDesktopCase {
    const char* name;
    QMap<QString, QString> environment;
    const char* language;
};

class DesktopLanguageTest : public ::testing::TestWithParam<CDesktopCase> {};

TEST_P(DesktopLanguageTest, FollowsTheFirstVariableSet) {
    const CDesktopCase& c = GetParam();
    // DesktopLanguage asks for variables through this function, so the cases do not depend on the
    // environment the tests run in. An unset name gives an empty string, the same as a variable
    // set to nothing.
    const auto environment = [&c](const char* name) {
        return c.environment.value(QString::fromLatin1(name));
    };
    EXPECT_EQ(Translation::DesktopLanguage(environment), QLatin1String(c.language)) << c.name;
}

// The order is LANGUAGE, LC_ALL, LC_MESSAGES, LANG, and the first that is not empty decides alone.
// "fr:de_DE:en" passes over fr, which has no catalog, and stops at German. "fr:it" ends in English
// although LANG is German, because later variables are no longer asked. Country, encoding and
// modifier are ignored, as are capitals, so "DE-at" is German.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopLanguageTest,
    ::testing::Values(
        CDesktopCase{"nothing set", {}, "en"},
        CDesktopCase{"LANG German", {{"LANG", "de_DE.UTF-8"}}, "de"},
        CDesktopCase{
            "LANG German of Austria, with a modifier", {{"LANG", "de_AT.UTF-8@euro"}}, "de"},
        CDesktopCase{"LANG English", {{"LANG", "en_US.UTF-8"}}, "en"},
        CDesktopCase{"LANG French: no catalog, English", {{"LANG", "fr_FR.UTF-8"}}, "en"},
        CDesktopCase{"LANG C", {{"LANG", "C"}}, "en"},
        CDesktopCase{
            "LC_MESSAGES before LANG", {{"LC_MESSAGES", "de_CH.UTF-8"}, {"LANG", "en_US"}}, "de"},
        CDesktopCase{"LC_ALL before LC_MESSAGES",
                     {{"LC_ALL", "en_GB.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}},
                     "en"},
        CDesktopCase{"LANGUAGE first", {{"LANGUAGE", "de"}, {"LC_ALL", "en_US.UTF-8"}}, "de"},
        CDesktopCase{
            "an empty LANGUAGE counts as unset", {{"LANGUAGE", ""}, {"LANG", "de_DE"}}, "de"},
        CDesktopCase{"LANGUAGE lists: the first one spoken",
                     {{"LANGUAGE", "fr:de_DE:en"}, {"LANG", "en_US.UTF-8"}},
                     "de"},
        CDesktopCase{
            "LANGUAGE with none spoken: English", {{"LANGUAGE", "fr:it"}, {"LANG", "de_DE"}}, "en"},
        CDesktopCase{"a hyphen and capitals", {{"LANGUAGE", "DE-at"}}, "de"}));

// Each test gets its own CTranslation. Install sets the language for the whole program:
// Translation::Text and CResources take no translation object, yet follow it.
class TranslationTest : public ::testing::Test {
protected:
    CTranslation m_translation;
};

// Choose takes the user's choice first and the desktop's language second. An empty choice means
// that none was made. Languages are named in their own words, so a user can find theirs whatever
// language is shown.
TEST_F(TranslationTest, TheChoiceOverridesTheDesktopWhenTheProgramSpeaksIt) {
    EXPECT_TRUE(Translation::CatalogLanguages().contains(QStringLiteral("en")));
    EXPECT_EQ(Translation::Choose(QString(), QStringLiteral("de")), QStringLiteral("de"));
    EXPECT_EQ(Translation::Choose(QStringLiteral("en"), QStringLiteral("de")),
              QStringLiteral("en"));
    EXPECT_EQ(Translation::Choose(QStringLiteral("de"), QStringLiteral("en")),
              QStringLiteral("de"));
    // A language given up since (or a damaged preference) leaves the desktop's.
    EXPECT_EQ(Translation::Choose(QStringLiteral("xx"), QStringLiteral("de")),
              QStringLiteral("de"));
    EXPECT_EQ(Translation::LanguageName(QStringLiteral("en")), QStringLiteral("English"));
    EXPECT_EQ(Translation::LanguageName(QStringLiteral("de")), QStringLiteral("Deutsch"));
}

// The German text is the key for the lookup, and values are put in only after it. That is why a
// value that happens to read "Verbunden" stays, while a KX_TR text passed as an argument becomes
// "Connected".
TEST_F(TranslationTest, EnglishShowsTheCatalogsTextsWithTheValuesAsTheyAre) {
    ASSERT_TRUE(m_translation.Install(QStringLiteral("en")));
    EXPECT_EQ(m_translation.Language(), QStringLiteral("en"));
    EXPECT_EQ(Translation::Text(KX_TR("Nicht verbunden")), QStringLiteral("Not connected"));
    // The suffix applies to the joined literal, so the path is one std::string of Windows-1252
    // bytes. It appears in the result as grüße.txt, unchanged apart from the encoding.
    EXPECT_EQ(Translation::Text(KX_TR("Die Datei „%1“ konnte nicht geöffnet werden:\n%2")
                                    .Arg("/tmp/gr\xFC\xDF"
                                         "e.txt"s)
                                    .Arg(CText::Value("No such file"))),
              QString::fromUtf8("The file “/tmp/grüße.txt” could not be opened:\nNo such file"));
    // A text of ours inside another is translated too; a value never, even when it reads
    // like one of ours.
    EXPECT_EQ(Translation::Text(KX_TR("%1 (fehlgeschlagen: %2)")
                                    .Arg(KX_TR("Verbunden"))
                                    .Arg(CText::Value("Verbunden"))),
              QStringLiteral("Connected (failed: Verbunden)"));
    // Line ends inside a text are part of what is looked up.
    EXPECT_EQ(Translation::Text(KX_TR("Der Proxy hat die Verbindung ohne Antwort "
                                      "geschlossen.\r\nBitte den Befehl erneut senden.")),
              QStringLiteral("The proxy closed the connection without an answer.\r\nPlease send "
                             "the command again."));
    // A text the catalog lacks is shown in German, with its values in their places.
    EXPECT_EQ(Translation::Text(KX_TR("%2 vor %1").Arg("a"s).Arg("b"s)), QStringLiteral("b vor a"));
    EXPECT_EQ(Translation::TemplateText(QStringLiteral("Zwischenablage")),
              QStringLiteral("Clipboard"));
    // Controls without a text are common in templates, and an empty text must stay empty.
    EXPECT_EQ(Translation::TemplateText(QString()), QString());
}

// Templates are translated while they are loaded, not when they are shown. A template already in
// memory keeps its language, so after another Install it has to be loaded again, as the dialog is
// below.
TEST_F(TranslationTest, TemplatesAreTranslatedAsTheyAreLoaded) {
    ASSERT_TRUE(m_translation.Install(QStringLiteral("en")));
    CMenuTemplate menu;
    CDialogTemplate dialog;
    QString error;
    ASSERT_TRUE(CResources::LoadMenu(129, menu, error)) << error.toStdString();
    ASSERT_TRUE(CResources::LoadDialog(100, dialog, error)) << error.toStdString();
    QStringList titles;
    for (const CMenuEntry& e : menu.m_entries) titles << e.m_strText;
    EXPECT_EQ(titles, (QStringList{"File", "Options", "Commands", "Programs", "Info"}));
    EXPECT_EQ(dialog.m_strCaption, QStringLiteral("About Kavex Client"));
    // The icon's text names the icon and stays.
    EXPECT_EQ(dialog.m_controls.front().m_eKind, EControlKind::kIcon);
    // This text is a resource number and not something to read, so translating it would lose the
    // icon.
    EXPECT_EQ(dialog.m_controls.front().m_strText, QStringLiteral("128"));
    EXPECT_EQ(CResources::LoadString(101), QStringLiteral("&About Kavex Client..."));

    // German again: the templates' own texts.
    ASSERT_TRUE(m_translation.Install(QStringLiteral("de")));
    // The same object is loaded a second time, so the new texts must replace the English ones from
    // before.
    ASSERT_TRUE(CResources::LoadDialog(100, dialog, error)) << error.toStdString();
    EXPECT_EQ(dialog.m_strCaption, QString::fromUtf8("Info über Kavex Client"));
    EXPECT_EQ(Translation::Text(KX_TR("Nicht verbunden")), QStringLiteral("Nicht verbunden"));
}

TEST_F(TranslationTest, QtsOwnTextsFollowTheSameLanguage) {
    // Looks the text up anew at each call, under the context Qt uses for its standard buttons. A
    // string kept from an earlier call would not show the change of language.
    const auto yes = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes"); };
    ASSERT_TRUE(m_translation.Install(QStringLiteral("de")));
    EXPECT_EQ(yes(), QStringLiteral("&Ja"));
    // Going from German to English also checks that the German catalog is taken out again; if it
    // stayed installed, the button would still read "&Ja".
    ASSERT_TRUE(m_translation.Install(QStringLiteral("en")));
    EXPECT_EQ(yes(), QStringLiteral("&Yes"));
}

// German needs no catalog, since the texts in the code are German already. Install reports the
// failure, but the program is left in a usable language and Language names the one really in
// force.
TEST_F(TranslationTest, ALanguageWithoutCatalogFallsBackToGerman) {
    EXPECT_FALSE(m_translation.Install(QStringLiteral("xx")));
    EXPECT_EQ(m_translation.Language(), QStringLiteral("de"));
    EXPECT_EQ(Translation::Text(KX_TR("Verbunden")), QStringLiteral("Verbunden"));
}

}  // namespace
