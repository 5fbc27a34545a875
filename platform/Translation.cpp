// The program's texts in the user's language, and the choice of that language.
#include "platform/Translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>

#include "platform/Win1252.h"

namespace {

const char* const kCatalogDir = ":/i18n";
const char* const kCatalogPrefix = "kavex_";
const char* const kCatalogSuffix = ".qm";

QString Translated(const char* utf8) {
    return QCoreApplication::translate(Translation::kContext, utf8);
}

void Append(const CText::CPart& part, QString& out) {
    if (part.m_pszSource == nullptr) {
        out += Win1252::ToQString(part.m_strValue);
        return;
    }
    // The translation puts the values where its language wants them; the same rule as the
    // German text's (model/Text).
    const QString pattern = Translated(part.m_pszSource);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const int n = i + 1 < pattern.size()
                          ? TextPattern::PlaceholderNumber(pattern.at(i).unicode(),
                                                           pattern.at(i + 1).unicode())
                          : 0;
        if (n > 0 && static_cast<std::size_t>(n) <= part.m_args.size()) {
            out += Translation::Text(part.m_args[static_cast<std::size_t>(n) - 1]);
            ++i;
        } else {
            out += pattern.at(i);
        }
    }
}

// "de_AT.UTF-8@euro" -> "de_AT", then "de": the names a catalog may have, most exact first.
QStringList Candidates(const QString& locale) {
    QString name = locale.trimmed();
    const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0) name.truncate(cut);
    name.replace(u'-', u'_');
    const qsizetype sep = name.indexOf(u'_');
    const QString language = (sep >= 0 ? name.left(sep) : name).toLower();
    QStringList names;
    if (sep >= 0) names << language + u'_' + name.mid(sep + 1).toUpper();
    names << language;
    return names;
}

// The language the program speaks for that locale name, or "" when it speaks none of it.
QString Spoken(const QString& locale, const QStringList& catalogs) {
    for (const QString& name : Candidates(locale)) {
        if (name == QLatin1String(Translation::kGerman) || catalogs.contains(name)) return name;
    }
    return {};
}

}  // namespace

namespace Translation {

QString Text(CSource source) {
    return Translated(source.m_pszUtf8);
}

QString Text(const CText& text) {
    QString out;
    for (const CText::CPart& part : text.Parts()) {
        Append(part, out);
    }
    return out;
}

QString TemplateText(const QString& german) {
    if (german.isEmpty()) return german;
    return Translated(german.toUtf8().constData());
}

QStringList CatalogLanguages() {
    QStringList languages;
    const QString prefix = QLatin1String(kCatalogPrefix);
    const QString suffix = QLatin1String(kCatalogSuffix);
    const QDir dir(QString::fromLatin1(kCatalogDir));
    for (const QString& file : dir.entryList({prefix + u'*' + suffix}, QDir::Files, QDir::Name)) {
        languages << file.mid(prefix.size(), file.size() - prefix.size() - suffix.size());
    }
    return languages;
}

QString LanguageName(const QString& language) {
    const QLocale locale(language);
    // Qt names English by its American form; the plain name is the one people look for.
    if (locale.language() == QLocale::English) return QStringLiteral("English");
    QString name = locale.nativeLanguageName();
    if (!name.isEmpty()) name[0] = name.at(0).toUpper();
    return name.isEmpty() ? language : name;
}

QString ProcessEnvironment(const char* name) {
    return qEnvironmentVariable(name);
}

QString DesktopLanguage(const Environment& environment) {
    const QStringList catalogs = CatalogLanguages();
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = environment(variable).trimmed();
        if (value.isEmpty()) continue;
        // LANGUAGE lists the user's languages in order; the others name one locale.
        const QStringList wanted = qstrcmp(variable, "LANGUAGE") == 0
                                       ? value.split(u':', Qt::SkipEmptyParts)
                                       : QStringList{value};
        for (const QString& locale : wanted) {
            const QString spoken = Spoken(locale, catalogs);
            if (!spoken.isEmpty()) return spoken;
        }
        return QString::fromLatin1(kFallback);
    }
    return QString::fromLatin1(kFallback);
}

QString Choose(const QString& choice, const QString& desktopLanguage) {
    if (choice == QLatin1String(kGerman) ||
        (!choice.isEmpty() && CatalogLanguages().contains(choice))) {
        return choice;
    }
    return desktopLanguage;
}

}  // namespace Translation

CTranslation::~CTranslation() {
    Remove();
}

void CTranslation::Remove() {
    if (m_bOwn) QCoreApplication::removeTranslator(&m_own);
    if (m_bQt) QCoreApplication::removeTranslator(&m_qt);
    if (m_oldLocale) QLocale::setDefault(*m_oldLocale);
    m_oldLocale.reset();
    m_bOwn = m_bQt = false;
    m_strLanguage = QString::fromLatin1(Translation::kGerman);
}

bool CTranslation::Install(const QString& language) {
    Remove();
    const bool german = language == QLatin1String(Translation::kGerman);
    if (!german) {
        const QString catalog = QLatin1String(kCatalogDir) + u'/' + QLatin1String(kCatalogPrefix) +
                                language + QLatin1String(kCatalogSuffix);
        if (!m_own.load(catalog)) {
            // German then, with Qt's texts to match.
            Install(QString::fromLatin1(Translation::kGerman));
            return false;
        }
        m_bOwn = QCoreApplication::installTranslator(&m_own);
    }
    // Qt's own texts are English; every other language has its catalog among Qt's.
    if (language != QLatin1String(Translation::kFallback) &&
        m_qt.load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        m_bQt = QCoreApplication::installTranslator(&m_qt);
    }
    // Numbers in the texts (counts, UiText::Grouped) as the language writes them.
    m_oldLocale = QLocale();
    QLocale::setDefault(QLocale(language));
    m_strLanguage = language;
    return true;
}
