// The catalogs of translations (Qt's .ts files, one per language) and the German texts they
// translate: collected from the marks in the code (KX_TR) and from the templates in res/,
// merged into a catalog (new texts unfinished, texts gone dropped) and checked against it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// One German text of the program and where it stands.
struct CProgramText {
    QString m_strSource;
    QStringList m_files;      // relative to the checkout, each once, in the order found
    QString m_strFirstPlace;  // "app/MainDialog.cpp:42", for messages
};

class CProgramTexts {
public:
    // Every marked text of the C++ sources under the code folders and every shown text of
    // the templates under the template folders (paths relative to `root`), in a fixed order:
    // the folders as given, their files by name, each file from top to bottom.
    void Collect(const QString& root, const QStringList& codeFolders,
                 const QStringList& templateFolders);
    void Add(const QString& source, const QString& file, int line);

    const std::vector<CProgramText>& Texts() const { return m_texts; }
    const CProgramText* Find(const QString& source) const;
    // Texts that cannot go into a catalog ("file:line: why"): each one fails the check.
    const QStringList& Problems() const { return m_problems; }

private:
    std::vector<CProgramText> m_texts;
    QStringList m_problems;
};

struct CCatalogEntry {
    QString m_strSource;
    QString m_strTranslation;
    // Qt's kinds: "" (finished), "unfinished", "vanished" or "obsolete".
    QString m_strType;
    QString m_strTranslatorComment;
    QStringList m_locations;  // file names relative to the catalog's folder
};

struct CCatalog {
    QString m_strLanguage;  // "en"
    QList<CCatalogEntry> m_entries;

    // Reads a .ts file; a file that is not there is an empty catalog of the language its
    // name says (kavex_<language>.ts). False, with `error` set, for a file that does not read.
    static bool Read(const QString& path, CCatalog& catalog, QString& error);
    // The .ts form, as Qt Linguist reads and writes it.
    QByteArray ToTs() const;
};

// The language of a catalog's file name: "kavex_en.ts" -> "en".
QString LanguageOfCatalog(const QString& path);
// "English" for "en".
QString LanguageTitle(const QString& language);

// The catalog for the program's texts now: each text with its translation from `old` (an
// unfinished one stays unfinished, a new one is unfinished and empty); texts no longer in
// the program are left out. `report` says what changed, one line each.
CCatalog Merge(const CCatalog& old, const CProgramTexts& texts, const QString& catalogDir,
               const QString& root, QStringList& report);

// Everything that keeps `catalog` from matching the program, one line each: texts it lacks,
// entries unfinished or obsolete, translations whose placeholders (%1 ...) differ from the
// German. Empty when it matches.
QStringList Check(const CCatalog& catalog, const CProgramTexts& texts, const QString& name);
