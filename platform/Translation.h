// Where the program's texts meet the user's language. German is the source: its texts stand
// in the code, marked KX_TR (model/Text.h), and in the templates of res/. Every other
// language is a catalog, translations/kavex_<language>.ts, built into the program as
// ":/i18n/kavex_<language>.qm"; one context, kContext, holds all of its texts.
//
// Every text the user reads passes through here on its way into a widget, a box, a notice
// or the terminal: a CText through Text(), a template's text through TemplateText() (the
// templates are translated as they are loaded, see CResources). Code that puts a text of
// its own into a Qt widget writes `Translation::Text(KX_TR("..."))`; a value (a file name,
// a server's reply) goes in as it is, never through here.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include <functional>
#include <optional>

#include "model/Text.h"

namespace Translation {

inline constexpr const char* kContext = "Kavex";
// The source language, which needs no catalog.
inline constexpr const char* kGerman = "de";
// The language of every desktop whose language has no catalog.
inline constexpr const char* kFallback = "en";

// The text in the language installed (CTranslation); German when none is.
QString Text(CSource source);
QString Text(const CText& text);
// A text of a template (a caption, a control's or a menu entry's text, a string).
QString TemplateText(const QString& german);

// The languages that have a catalog in the program, sorted ("en", ...). German is not among
// them: it is the source.
QStringList CatalogLanguages();
// A language's name as its speakers write it ("Deutsch", "English", "Français").
QString LanguageName(const QString& language);

// Reads one environment variable; empty when it is not set.
using Environment = std::function<QString(const char* name)>;
QString ProcessEnvironment(const char* name);

// The language the desktop asks for. The first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG
// that is set decides (LANGUAGE may list several, "fr:de": the first of them the program
// speaks): German for "de" ("de_AT.UTF-8" too), a language with a catalog for itself, and
// English for every other and for "C".
QString DesktopLanguage(const Environment& environment = ProcessEnvironment);

// The language to speak: the user's choice under Optionen > Sprache when the program speaks
// it ("de" or a catalog's), otherwise (the choice "Automatisch", stored as "") the desktop's.
QString Choose(const QString& choice, const QString& desktopLanguage);

}  // namespace Translation

// The catalogs of one language, installed in the application for as long as this lives:
// the client's own and Qt's (the standard buttons, the file dialog), and the language's
// locale as the application's default (how its numbers are written). Made once at start,
// before the first window; texts already shown keep the language they were shown in.
class CTranslation {
public:
    CTranslation() = default;
    ~CTranslation();
    CTranslation(const CTranslation&) = delete;
    CTranslation& operator=(const CTranslation&) = delete;

    // Installs `language` in place of what this object installed before. German installs no
    // catalog of ours; English none of Qt's (its texts are English). False when the
    // language's own catalog is not in the program: German is spoken then.
    bool Install(const QString& language);
    // The language installed; German before Install.
    const QString& Language() const { return m_strLanguage; }

private:
    void Remove();

    QTranslator m_own;
    QTranslator m_qt;
    bool m_bOwn = false;
    bool m_bQt = false;
    std::optional<QLocale> m_oldLocale;  // the application's default before Install
    QString m_strLanguage = QString::fromLatin1(Translation::kGerman);
};
