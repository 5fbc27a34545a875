// kavex-catalog: keeps the catalogs of translations in step with the program's German texts.
//   kavex-catalog update --root DIR [--code FOLDER]... [--templates FOLDER]... CATALOG.ts...
//       brings each catalog up to date: new texts come in unfinished, texts gone go
//   kavex-catalog check  (the same arguments)
//       fails, naming every text, when a catalog lacks a text, or has an entry unfinished or
//       obsolete (the build runs this)
// The build runs both with the folders and catalogs of translations/CMakeLists.txt; by hand:
//   cmake --build build --target update-catalogs
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include "translations/catalog/Catalog.h"

namespace {

void Print(FILE* to, const QString& line) {
    std::fprintf(to, "%s\n", line.toLocal8Bit().constData());
}

int Usage() {
    Print(stderr, QStringLiteral("usage: kavex-catalog update|check --root DIR [--code FOLDER]... "
                                 "[--templates FOLDER]... CATALOG.ts..."));
    return 2;
}

bool WriteIfChanged(const QString& path, const QByteArray& bytes) {
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes) return true;
    existing.close();
    QFile out(path);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) return Usage();
    const QString mode = args.takeFirst();
    if (mode != u"update" && mode != u"check") return Usage();
    QString root;
    QStringList code, templates, catalogs;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if ((a == u"--root" || a == u"--code" || a == u"--templates") && args.isEmpty()) {
            return Usage();
        }
        if (a == u"--root") {
            root = args.takeFirst();
        } else if (a == u"--code") {
            code << args.takeFirst();
        } else if (a == u"--templates") {
            templates << args.takeFirst();
        } else {
            catalogs << QFileInfo(a).absoluteFilePath();
        }
    }
    if (root.isEmpty() || catalogs.isEmpty()) return Usage();

    CProgramTexts texts;
    texts.Collect(root, code, templates);
    int failures = 0;
    for (const QString& path : catalogs) {
        const QString name = QDir(root).relativeFilePath(path);
        CCatalog catalog;
        QString error;
        if (!CCatalog::Read(path, catalog, error)) {
            Print(stderr, error);
            ++failures;
            continue;
        }
        if (mode == u"update") {
            QStringList report;
            const CCatalog merged =
                Merge(catalog, texts, QFileInfo(path).absolutePath(), root, report);
            if (!WriteIfChanged(path, merged.ToTs())) {
                Print(stderr, name + QStringLiteral(": cannot be written"));
                ++failures;
                continue;
            }
            for (const QString& line : report) Print(stdout, name + QStringLiteral(": ") + line);
            Print(stdout, QStringLiteral("%1: %2 texts").arg(name).arg(merged.m_entries.size()));
            for (const QString& p : texts.Problems()) Print(stderr, p);
            failures += texts.Problems().isEmpty() ? 0 : 1;
            continue;
        }
        const QStringList problems = Check(catalog, texts, name);
        for (const QString& p : problems) Print(stderr, p);
        failures += problems.isEmpty() ? 0 : 1;
    }
    if (failures > 0 && mode == u"check") {
        Print(stderr,
              QStringLiteral(
                  "The catalogs of translations do not match the program's texts. To bring them "
                  "up to date, run\n    cmake --build build --target update-catalogs\nthen give "
                  "every entry marked unfinished its translation in the catalog named above (Qt "
                  "Linguist, /usr/lib/qt6/bin/linguist, or any text editor). README: "
                  "\"Languages\"."));
    }
    return failures == 0 ? 0 : 1;
}
