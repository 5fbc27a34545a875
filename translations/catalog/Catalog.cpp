// The catalogs and the texts they translate.
#include "translations/catalog/Catalog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>

#include "model/Text.h"
#include "platform/DialogTemplate.h"
#include "platform/MenuTemplate.h"
#include "platform/Resources.h"
#include "translations/catalog/SourceScanner.h"

namespace {

// Gathers the program's German texts and keeps a translation catalog in step with them. Collect
// walks code and template files and hands each accepted text to Add, which joins duplicates; what
// cannot be read or accepted is noted as a problem and the walk goes on. CCatalog::Read and ToTs
// turn a TS file into entries and back. Merge builds a new catalog from the program's texts and
// the old entries, and Check lists what still keeps a catalog from being complete. Texts and
// entries are matched by the source string alone.
const char* const kContext = "Kavex";

// Paths come back relative to `root`, the form used in messages and locations. They are sorted
// because a directory walk has no fixed order, and this order decides the order of the texts and
// which place is named for each.
QStringList FilesUnder(const QString& root, const QString& folder, const QStringList& patterns) {
    QStringList files;
    QDirIterator it(QDir(root).filePath(folder), patterns, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(root).relativeFilePath(it.next());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// `ok` tells a file that cannot be read from an empty one, as both give no bytes.
QByteArray ReadFile(const QString& path, bool& ok) {
    QFile f(path);
    ok = f.open(QIODevice::ReadOnly);
    return ok ? f.readAll() : QByteArray();
}

// The placeholders of a text, by the rule of model/Text.h.
QSet<int> Placeholders(const QString& text) {
    QSet<int> found;
    // Looks at each pair of neighbouring characters, so '%' and '1' in "Datei %1 fehlt" give 1,
    // and a text shorter than two characters has none. Being a set, the result ignores order and
    // repeats: a translation may move its placeholders around.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        const int n =
            TextPattern::PlaceholderNumber(text.at(i).unicode(), text.at(i + 1).unicode());
        if (n > 0) found.insert(n);
    }
    return found;
}

QString PlaceholderList(const QSet<int>& set) {
    // A QSet has no fixed order, so {2, 1} is sorted to read "%1, %2" every time.
    QList<int> sorted(set.begin(), set.end());
    std::sort(sorted.begin(), sorted.end());
    QStringList words;
    // Only the %1 is replaced and the '%' before it stays, so n = 2 gives "%2".
    for (int n : sorted) words << QStringLiteral("%%1").arg(n);
    return words.isEmpty() ? QStringLiteral("none") : words.join(QStringLiteral(", "));
}

// A text as it reads in a message: quoted, line ends shown as \n.
QString Quoted(const QString& text) {
    QString shown = text;
    shown.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
    return u'"' + shown + u'"';
}

// XML text as Qt's own tools write it, except that a carriage return is written as a
// character reference: a parser turns a bare one into a line feed, and the text would no
// longer be the program's.
QString Escaped(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '&':
                out += QStringLiteral("&amp;");
                break;
            case '<':
                out += QStringLiteral("&lt;");
                break;
            case '>':
                out += QStringLiteral("&gt;");
                break;
            case '"':
                out += QStringLiteral("&quot;");
                break;
            case '\'':
                out += QStringLiteral("&apos;");
                break;
            case '\r':
                out += QStringLiteral("&#xd;");
                break;
            default:
                if (c.unicode() < 0x20 && c != u'\n' && c != u'\t') {
                    out += QStringLiteral("&#x%1;").arg(c.unicode(), 0, 16);
                } else {
                    out += c;
                }
        }
    }
    return out;
}

}  // namespace

void CProgramTexts::Add(const QString& source, const QString& file, int line) {
    for (CProgramText& t : m_texts) {
        if (t.m_strSource == source) {
            if (!t.m_files.contains(file)) t.m_files << file;
            return;
        }
    }
    CProgramText t;
    t.m_strSource = source;
    t.m_files << file;
    // Lines count from 1; 0 means that no line is known, and the place is then the bare file name.
    t.m_strFirstPlace = line > 0 ? QStringLiteral("%1:%2").arg(file).arg(line) : file;
    m_texts.push_back(std::move(t));
}

// The pointer leads into m_texts, so it must not be kept across an Add, which may move the
// elements. Null means the program has no such text.
const CProgramText* CProgramTexts::Find(const QString& source) const {
    for (const CProgramText& t : m_texts) {
        if (t.m_strSource == source) return &t;
    }
    return nullptr;
}

// Code folders come before templates, so a text found in both is named by its line in the code. A
// file with problems never ends the walk; callers have to look at Problems() afterwards.
void CProgramTexts::Collect(const QString& root, const QStringList& codeFolders,
                            const QStringList& templateFolders) {
    const QDir base(root);
    for (const QString& folder : codeFolders) {
        for (const QString& file :
             FilesUnder(root, folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")})) {
            bool ok = false;
            const QByteArray code = ReadFile(base.filePath(file), ok);
            if (!ok) {
                m_problems << file + QStringLiteral(": cannot be read");
                continue;
            }
            const CScanResult scan = ScanSource(std::string_view(code.constData(), code.size()));
            // Problems do not discard the file: the texts found next to them are still added
            // below.
            for (const CScanProblem& p : scan.m_problems) {
                m_problems << QStringLiteral("%1:%2: %3")
                                  .arg(file)
                                  .arg(p.m_iLine)
                                  .arg(QString::fromStdString(p.m_strWhat));
            }
            for (const CFoundText& t : scan.m_texts) {
                Add(QString::fromStdString(t.m_strUtf8), file, t.m_iLine);
            }
        }
    }
    for (const QString& folder : templateFolders) {
        const QStringList patterns = {QStringLiteral("*.dlg"), QStringLiteral("*.menu"),
                                      QStringLiteral("*.str")};
        for (const QString& file : FilesUnder(root, folder, patterns)) {
            bool ok = false;
            const QByteArray bytes = ReadFile(base.filePath(file), ok);
            QString error;
            // Filled by whichever parser fits the file's ending, so the check and the Add further
            // down are the same for the three kinds.
            QStringList shown;
            const auto collect = [&shown](QString& text) { shown << text; };
            if (!ok) {
                error = QStringLiteral("cannot be read");
            } else if (file.endsWith(u".dlg")) {
                CDialogTemplate dialog;
                if (dialog.Parse(bytes, error)) dialog.ForEachShownText(collect);
            } else if (file.endsWith(u".menu")) {
                CMenuTemplate menu;
                if (menu.Parse(bytes, error)) menu.ForEachShownText(collect);
            } else {
                const QHash<int, QString> strings = CResources::ParseStrings(bytes);
                // A hash gives its keys in no reliable order; going by sorted ids keeps the texts
                // in the same order from run to run.
                QList<int> ids = strings.keys();
                std::sort(ids.begin(), ids.end());
                for (int id : ids) shown << strings.value(id);
            }
            // A file that could not be read or parsed adds no texts at all, only its problem.
            if (!error.isEmpty()) {
                m_problems << file + QStringLiteral(": ") + error;
                continue;
            }
            for (const QString& text : shown) {
                std::string why;
                const QByteArray utf8 = text.toUtf8();
                // Template texts do not pass through ScanSource, so they are tested here. A
                // refused text is skipped by itself, and the rest of the file still counts.
                if (!IsProgramText(std::string_view(utf8.constData(), utf8.size()), why)) {
                    m_problems << file + QStringLiteral(": ") + QString::fromStdString(why);
                    continue;
                }
                Add(text, file, 0);
            }
        }
    }
}

QString LanguageOfCatalog(const QString& path) {
    QString name = QFileInfo(path).completeBaseName();
    // The prefix has six characters: "kavex_en.ts" has the base name "kavex_en" and gives "en". A
    // name without the prefix is taken whole.
    if (name.startsWith(QStringLiteral("kavex_"))) name = name.mid(6);
    return name;
}

QString LanguageTitle(const QString& language) {
    const QLocale locale(language);
    // QLocale falls back to the C locale for a language it does not know; the code itself is then
    // shown. "en" becomes "English".
    return locale.language() == QLocale::C ? language
                                           : QLocale::languageToString(locale.language());
}

bool CCatalog::Read(const QString& path, CCatalog& catalog, QString& error) {
    // Cleared first, so nothing of an earlier read stays. A missing file is a success with no
    // entries, which lets a new catalog start from nothing; after an XML error the entries read so
    // far are still in `catalog`.
    catalog = CCatalog();
    catalog.m_strLanguage = LanguageOfCatalog(path);
    QFile f(path);
    if (!f.exists()) return true;
    if (!f.open(QIODevice::ReadOnly)) {
        error = path + QStringLiteral(": cannot be read");
        return false;
    }
    QXmlStreamReader xml(&f);
    CCatalogEntry entry;
    QString context;
    // `entry` gathers the children of one message: it is reset at the start tag and stored at the
    // end tag. `context` keeps the last <name> read, so that element has to stand before the
    // messages it applies to.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == u"TS") {
                const QString language =
                    xml.attributes().value(QLatin1String("language")).toString();
                // A language given in the file overrides the one taken from its name.
                if (!language.isEmpty()) catalog.m_strLanguage = language;
            } else if (name == u"name") {
                context = xml.readElementText();
            } else if (name == u"message") {
                entry = CCatalogEntry();
            } else if (name == u"location") {
                entry.m_locations << xml.attributes().value(QLatin1String("filename")).toString();
            } else if (name == u"source") {
                entry.m_strSource = xml.readElementText();
            } else if (name == u"translatorcomment") {
                entry.m_strTranslatorComment = xml.readElementText();
            } else if (name == u"translation") {
                entry.m_strType = xml.attributes().value(QLatin1String("type")).toString();
                // readElementText accepts plain text only: a child element inside the translation
                // raises a parse error, and the whole read fails.
                entry.m_strTranslation = xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == u"message") {
            if (context != QLatin1String(kContext)) {
                // Another context is nothing the program looks up: it counts as obsolete.
                entry.m_strType = QStringLiteral("obsolete");
            }
            catalog.m_entries << entry;
        }
    }
    // atEnd() also turns true on an error, so leaving the loop does not yet mean that the file was
    // read to its end.
    if (xml.hasError()) {
        error = QStringLiteral("%1:%2: %3").arg(path).arg(xml.lineNumber()).arg(xml.errorString());
        return false;
    }
    return true;
}

// Entries are written in their given order with nothing that varies between runs, so an unchanged
// catalog gives the same bytes again.
QByteArray CCatalog::ToTs() const {
    QString out;
    out += QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n");
    out += QStringLiteral("<TS version=\"2.1\" language=\"%1\" sourcelanguage=\"de\">\n")
               .arg(Escaped(m_strLanguage));
    out += QStringLiteral("<context>\n    <name>%1</name>\n").arg(QLatin1String(kContext));
    for (const CCatalogEntry& e : m_entries) {
        out += QStringLiteral("    <message>\n");
        for (const QString& location : e.m_locations) {
            out += QStringLiteral("        <location filename=\"%1\"/>\n").arg(Escaped(location));
        }
        out += QStringLiteral("        <source>%1</source>\n").arg(Escaped(e.m_strSource));
        if (!e.m_strTranslatorComment.isEmpty()) {
            out += QStringLiteral("        <translatorcomment>%1</translatorcomment>\n")
                       .arg(Escaped(e.m_strTranslatorComment));
        }
        // A finished translation has an empty type and gets no attribute, which Read turns back
        // into an empty type.
        const QString type =
            e.m_strType.isEmpty() ? QString() : QStringLiteral(" type=\"%1\"").arg(e.m_strType);
        // Both values go into one arg() call, which replaces them in a single pass; a %1 inside
        // the translation therefore stays as it is.
        out += QStringLiteral("        <translation%1>%2</translation>\n")
                   .arg(type, Escaped(e.m_strTranslation));
        out += QStringLiteral("    </message>\n");
    }
    out += QStringLiteral("</context>\n</TS>\n");
    return out.toUtf8();
}

// The program's texts alone decide which entries the result has and in what order. The old catalog
// contributes translation, type and translator's comment, while the locations are built anew each
// time.
CCatalog Merge(const CCatalog& old, const CProgramTexts& texts, const QString& catalogDir,
               const QString& root, QStringList& report) {
    QHash<QString, const CCatalogEntry*> before;
    for (const CCatalogEntry& e : old.m_entries) {
        // Obsolete and vanished entries are not looked up, so a text that returns to the program
        // comes in as new instead of with its old translation. If a source stands twice, the later
        // entry wins.
        if (e.m_strType != u"obsolete" && e.m_strType != u"vanished")
            before.insert(e.m_strSource, &e);
    }
    const QDir dir(catalogDir);
    CCatalog merged;
    merged.m_strLanguage = old.m_strLanguage;
    for (const CProgramText& t : texts.Texts()) {
        CCatalogEntry entry;
        entry.m_strSource = t.m_strSource;
        for (const QString& file : t.m_files) {
            // Files are kept relative to `root`, but locations are relative to the catalog's own
            // folder, so the path is converted.
            entry.m_locations << dir.relativeFilePath(QDir(root).filePath(file));
        }
        if (const CCatalogEntry* known = before.value(t.m_strSource, nullptr)) {
            entry.m_strTranslation = known->m_strTranslation;
            entry.m_strType = known->m_strType;
            entry.m_strTranslatorComment = known->m_strTranslatorComment;
        } else {
            entry.m_strType = QStringLiteral("unfinished");
            report << QStringLiteral("new, to translate: %1 (%2)")
                          .arg(Quoted(t.m_strSource), t.m_strFirstPlace);
        }
        merged.m_entries << entry;
    }
    for (const CCatalogEntry& e : old.m_entries) {
        // Goes by the text and not by the type: an entry marked obsolete whose text the program
        // has is not called dropped, as the loop above has reported it as new.
        if (texts.Find(e.m_strSource) == nullptr) {
            report << QStringLiteral("dropped, no longer in the program: %1 (was %2)")
                          .arg(Quoted(e.m_strSource), Quoted(e.m_strTranslation));
        }
    }
    return merged;
}

// An empty list means that the catalog is complete. Problems from collecting come first, since a
// text that could not be read would otherwise go unnoticed; then follow the catalog's entries and
// last the program's texts. `name` only opens the messages.
QStringList Check(const CCatalog& catalog, const CProgramTexts& texts, const QString& name) {
    QStringList problems;
    for (const QString& p : texts.Problems()) {
        problems << p;
    }
    const QString language = LanguageTitle(catalog.m_strLanguage);
    QHash<QString, const CCatalogEntry*> entries;
    for (const CCatalogEntry& e : catalog.m_entries) {
        // Reported once for each repeat; the later entry then replaces the earlier one and is the
        // one judged below.
        if (entries.contains(e.m_strSource)) {
            problems << QStringLiteral("%1: %2 stands twice").arg(name, Quoted(e.m_strSource));
        }
        entries.insert(e.m_strSource, &e);
        // One condition covers both reasons, so an entry that is marked and also unknown is named
        // once.
        if (e.m_strType == u"obsolete" || e.m_strType == u"vanished" ||
            texts.Find(e.m_strSource) == nullptr) {
            problems << QStringLiteral("%1: obsolete entry %2: the program no longer has this text")
                            .arg(name, Quoted(e.m_strSource));
        }
    }
    for (const CProgramText& t : texts.Texts()) {
        // Each text gives at most one problem, the first that applies: no entry, then unfinished
        // or empty, then placeholders that differ.
        const CCatalogEntry* e = entries.value(t.m_strSource, nullptr);
        if (e == nullptr) {
            problems << QStringLiteral("%1: no %2 for %3 (%4): the catalog lacks this text")
                            .arg(name, language, Quoted(t.m_strSource), t.m_strFirstPlace);
        } else if (e->m_strType == u"unfinished" || e->m_strTranslation.isEmpty()) {
            problems << QStringLiteral("%1: unfinished: %2 (%3) has no %4 yet")
                            .arg(name, Quoted(t.m_strSource), t.m_strFirstPlace, language);
        } else if (Placeholders(e->m_strTranslation) != Placeholders(t.m_strSource)) {
            problems << QStringLiteral("%1: the %2 for %3 uses the placeholders %4, the German %5")
                            .arg(name, language, Quoted(t.m_strSource),
                                 PlaceholderList(Placeholders(e->m_strTranslation)),
                                 PlaceholderList(Placeholders(t.m_strSource)));
        }
    }
    return problems;
}
