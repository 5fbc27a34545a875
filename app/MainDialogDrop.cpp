// Links dropped on the list or pasted into it: the URLs of a text (a browser's link, an
// editor's lines, a list of URLs) become links by the rule of the link-file import, and a
// dropped file is imported as a link file. The status line says what came of it.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include "app/MainDialog.h"
#include "app/UiText.h"
#include "platform/Win1252.h"

using UiText::Grouped;
using UiText::Text;

void CMainDialog::OnListDrop(const QMimeData& data) {
    std::string text;
    std::vector<CFileDialogResult> files;
    if (data.hasUrls()) {
        for (const QUrl& url : data.urls()) {
            if (url.isLocalFile()) {
                CFileDialogResult file;
                file.m_bAccepted = true;
                const QString path = url.toLocalFile();
                file.m_strNativePath = QFile::encodeName(path).toStdString();
                const Win1252::CEncodeResult encoded = Win1252::FromQString(path);
                file.m_bEncodable = encoded.ok;
                if (encoded.ok) file.m_strPath = encoded.bytes;
                files.push_back(std::move(file));
            } else {
                text += Win1252::FromQStringPercentEncoded(url.toString(QUrl::FullyEncoded));
                text += '\n';
            }
        }
    } else if (data.hasText()) {
        text = Win1252::FromQStringPercentEncoded(data.text());
    }
    if (!text.empty()) TakeLinkText(std::move(text));
    for (const CFileDialogResult& file : files) {
        if (IsEnding()) return;
        ImportLinkFile(file);
    }
}

void CMainDialog::OnPaste() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) return;
    std::string text = Win1252::FromQStringPercentEncoded(clipboard->text(QClipboard::Clipboard));
    if (!text.empty()) TakeLinkText(std::move(text));
}

void CMainDialog::TakeLinkText(std::string text) {
    CLinkArray links;
    std::size_t others = 0;
    if (!MakeLinksOf(std::move(text), NewLinkOptions(), links, others)) return;
    const std::size_t added = links.size();
    AppendLinks(std::move(links));
    CText notice = added == 1
                       ? CText(KX_TR("1 Link hinzugefügt"))
                       : KX_TR("%1 Links hinzugefügt").Arg(Grouped(static_cast<long long>(added)));
    if (others == 1) {
        notice += KX_TR("; 1 Zeile war keine URL");
    } else if (others > 1) {
        notice +=
            KX_TR("; %1 Zeilen waren keine URLs").Arg(Grouped(static_cast<long long>(others)));
    }
    SetNotice(notice + CText::Value("."));
    if (added > 0) m_connection.SendCommand(CServerConnection::kSubmitBatch, std::string());
}
