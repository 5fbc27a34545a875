// The main window's commands that move links and jobs in and out: LGET and STORE to the
// server, the export of links as a link file or an HTML page, and the import of a link file.
// A long export or import runs in steps between events with its progress shown, and the
// file work is done on a worker thread, so the window never stalls for long.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/MainDialog.h"
#include "app/MainDialogIds.h"
#include "app/ProgressRunner.h"
#include "app/UiText.h"
#include "model/ChosenFile.h"
#include "model/LinkFile.h"
#include "net/CommandText.h"
#include "platform/Translation.h"

using namespace MainDialogIds;
using UiText::PathText;

namespace {

// Serialising this many links takes about a millisecond: the window answers between slices.
constexpr std::size_t kExportSlice = 20000;
// How much of an import's bar the reading takes; the rest is making the links.
constexpr double kReadShare = 0.3;

CText ErrorText(int error) {
    return UiText::SystemText(SystemErrorText(error));
}

// The text as the program holds a path in a message (from the file dialog's answer).
std::string ChosenPathText(const CFileDialogResult& chosen) {
    return chosen.m_bEncodable ? chosen.m_strPath : PathText(chosen.m_strNativePath);
}

CText StoreRefusalText(const CStoreCommand& c) {
    CSource field = KX_TR("Das Feld „Code - Info:“");
    switch (c.m_eField) {
        case CStoreCommand::kDirectory:
            field = KX_TR("Das Downloadverzeichnis (Optionen > Download)");
            break;
        case CStoreCommand::kFileName:
            field = KX_TR("Das Feld „Filename:“");
            break;
        case CStoreCommand::kCodeInfo:
        case CStoreCommand::kNone:
            break;
    }
    if (c.m_eFault == CStoreCommand::kBlank) {
        return KX_TR(
                   "STORE wurde nicht gesendet: %1 enthält ein Leerzeichen.\nDer Server trennt "
                   "die Felder des Befehls an den Leerzeichen. Bitte ohne Leerzeichen eingeben.")
            .Arg(field);
    }
    return KX_TR(
               "STORE wurde nicht gesendet: %1 enthält einen Zeilenumbruch oder ein Nullzeichen, "
               "das den Befehl vorzeitig beenden würde. Bitte entfernen.")
        .Arg(field);
}

// An import on its worker thread: reads the whole file, takes its URL lines and makes their
// links. The UI thread reads the progress and, once `finished`, the result.
struct CImportJob {
    int fd = -1;  // -1: the bytes are given (a drop, a paste)
    std::string given;
    std::size_t others = 0;  // lines that were neither URLs nor empty
    std::size_t expectedBytes = 0;
    CNewLinkOptions options;
    std::atomic<int> permille{0};
    std::atomic<bool> finished{false};
    std::atomic<bool> cancelled{false};
    int error = 0;  // errno of a failed read
    CLinkArray links;

    void Run() {
        std::string bytes = std::move(given);
        if (fd < 0 || Read(bytes)) MakeLinks(bytes);
        finished = true;
    }

    bool Read(std::string& bytes) {
        constexpr std::size_t kChunk = 1 << 20;
        bytes.reserve(expectedBytes + 1);
        std::size_t used = 0;
        for (;;) {
            if (cancelled) return false;
            bytes.resize(used + kChunk);
            const ssize_t n = ::read(fd, bytes.data() + used, kChunk);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = errno;
                return false;
            }
            if (n == 0) break;
            used += static_cast<std::size_t>(n);
            if (expectedBytes > 0) {
                const double read = std::min(1.0, static_cast<double>(used) / expectedBytes);
                permille = static_cast<int>(1000 * kReadShare * read);
            }
        }
        bytes.resize(used);
        return true;
    }

    void MakeLinks(std::string& bytes) {
        std::vector<std::string> urls = UrlsOfLinkFile(bytes, &others);
        std::string().swap(bytes);
        links.reserve(urls.size());
        for (std::size_t i = 0; i < urls.size(); ++i) {
            links.push_back(NewLocalLink(std::move(urls[i]), options));
            if (i % 16384 == 0) {
                if (cancelled) return;
                permille = static_cast<int>(
                    1000 * (kReadShare + (1 - kReadShare) * static_cast<double>(i) /
                                             static_cast<double>(urls.size())));
            }
        }
    }
};

}  // namespace

void CMainDialog::RouteTransferCommands() {
    OnCommand(kCmdImportLinkFile, [this] { OnImportLinkFile(); });
    OnCommand(kCmdExport, [this] { OnExport(); });
    OnCommand(kCmdLget, [this] { OnLget(); });
    OnCommand(kCmdStore, [this] { OnStore(); });
}

void CMainDialog::OnLget() {
    if (m_lgetDialog.DoModal() != IDOK) {
        return;
    }
    m_connection.SendCommand(CServerConnection::kCommand, m_lgetDialog.m_strCommand);
}

void CMainDialog::OnStore() {
    if (m_storeDialog.DoModal() != IDOK) {
        return;
    }
    const CStoreCommand store = StoreCommand(m_data.GetDownloadDir(), m_storeDialog.m_strFileName,
                                             m_storeDialog.m_strCodeInfo);
    if (!store.Ok()) {
        MessageBox(StoreRefusalText(store), KX_TR("Error"), MB_OK | MB_ICONERROR);
        return;
    }
    m_connection.SendCommand(CServerConnection::kCommand, store.m_strText);
}

void CMainDialog::OnExport() {
    if (m_exportDialog.DoModal() != IDOK) {
        return;
    }
    CFileDialogRequest request;
    request.m_pOwner = this;
    request.m_bSave = true;
    request.m_bOverwritePrompt = true;
    const CFileDialogResult chosen = m_fileDialogs.Run(request);
    if (!chosen.m_bAccepted || IsEnding()) {
        return;
    }
    ExportToFile(chosen, static_cast<EExportSelection>(m_exportDialog.m_iWhich),
                 static_cast<EExportFormat>(m_exportDialog.m_iFormat));
}

void CMainDialog::ExportToFile(const CFileDialogResult& chosen, EExportSelection which,
                               EExportFormat format) {
    // The links as they stand when the writing begins; links captured meanwhile come after.
    const std::size_t count = m_links.size();
    std::vector<std::string> pieces(1);
    AppendExportHead(format, pieces.back());
    std::size_t pos = 0;
    std::thread worker;
    std::atomic<bool> written{false};
    CChosenFileResult result;

    CProgressRunner runner(this, Translation::Text(KX_TR("Exportieren")),
                           Translation::Text(KX_TR("Die Links werden exportiert …")));
    const bool finished = runner.Run(
        [&](double& fraction) {
            if (pos < count) {
                const std::size_t end = std::min(pos + kExportSlice, count);
                AppendExportLinks(m_links, pos, end, which, format, pieces.emplace_back());
                pos = end;
                fraction = 0.5 * static_cast<double>(pos) / static_cast<double>(count);
                return CProgressRunner::EStep::kMore;
            }
            fraction = 0.5;
            if (!worker.joinable()) {
                AppendExportTail(format, pieces.emplace_back());
                // From here on only the worker touches the pieces.
                worker = std::thread([&] {
                    result = WriteChosenFile(chosen.m_strNativePath, pieces);
                    written = true;
                });
            }
            return written ? CProgressRunner::EStep::kDone : CProgressRunner::EStep::kWait;
        },
        [this] { return IsEnding(); });
    if (worker.joinable()) {
        worker.join();
    }
    if (!finished || IsEnding()) {
        return;
    }
    if (result.m_save.m_bOk) {
        return;
    }
    const CText error = UiText::SystemText(result.m_save.m_strError);
    if (result.m_bOldOverwritten) {
        // Written in place (a hard link, or a folder that takes no new file): the old content
        // is partly gone, and the user must not take the file for a whole export.
        MessageBox(KX_TR("Die Datei „%1“ konnte nicht vollständig geschrieben werden:\n%2\n\n"
                         "Sie wurde an ihrem Platz überschrieben und ist jetzt unvollständig. "
                         "Bitte die Ursache beheben und erneut exportieren.")
                       .Arg(ChosenPathText(chosen))
                       .Arg(error),
                   KX_TR("Error"), MB_OK | MB_ICONERROR);
        return;
    }
    MessageBox(KX_TR("Die Datei „%1“ konnte nicht geschrieben werden:\n%2\n\nEine bereits "
                     "vorhandene Datei dieses Namens ist unverändert.")
                   .Arg(ChosenPathText(chosen))
                   .Arg(error),
               KX_TR("Error"), MB_OK | MB_ICONERROR);
}

void CMainDialog::OnImportLinkFile() {
    CFileDialogRequest request;
    request.m_pOwner = this;
    request.m_bSave = false;
    const CFileDialogResult chosen = m_fileDialogs.Run(request);
    if (!chosen.m_bAccepted || IsEnding()) {
        return;
    }
    ImportLinkFile(chosen);
}

namespace {

// Runs the job on a worker while the window shows its progress; false when the window ended
// meanwhile (the job was cancelled).
template <typename IsEnding>
bool RunImportJob(QWidget* owner, CImportJob& job, IsEnding isEnding) {
    std::thread worker([&job] { job.Run(); });
    CProgressRunner runner(owner, Translation::Text(KX_TR("Importieren")),
                           Translation::Text(KX_TR("Die Links werden eingelesen …")));
    const bool finished = runner.Run(
        [&job](double& fraction) {
            fraction = job.permille / 1000.0;
            return job.finished ? CProgressRunner::EStep::kDone : CProgressRunner::EStep::kWait;
        },
        isEnding);
    if (!finished) {
        job.cancelled = true;
    }
    worker.join();
    return finished && !isEnding();
}

}  // namespace

bool CMainDialog::MakeLinksOf(std::string bytes, const CNewLinkOptions& options, CLinkArray& links,
                              std::size_t& others) {
    CImportJob job;
    job.given = std::move(bytes);
    job.options = options;
    if (!RunImportJob(this, job, [this] { return IsEnding(); })) return false;
    links = std::move(job.links);
    others = job.others;
    return true;
}

void CMainDialog::ImportLinkFile(const CFileDialogResult& chosen) {
    CImportJob job;
    job.fd = ::open(chosen.m_strNativePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (job.fd < 0) {
        const int error = errno;
        MessageBox(KX_TR("Die Datei „%1“ konnte nicht geöffnet werden:\n%2")
                       .Arg(ChosenPathText(chosen))
                       .Arg(ErrorText(error)),
                   KX_TR("Error"), MB_OK | MB_ICONERROR);
        return;
    }
    struct CCloser {
        int fd;
        ~CCloser() { ::close(fd); }
    } closer{job.fd};
    const off_t size = ::lseek(job.fd, 0, SEEK_END);
    ::lseek(job.fd, 0, SEEK_SET);
    job.expectedBytes = size > 0 ? static_cast<std::size_t>(size) : 0;

    // Every link of the file copies the download options as they are now; on Yes, with the
    // file's name as the directory. The settings stay as they were.
    const bool fileNameAsDir =
        MessageBox(KX_TR("Soll FileName als Downloadverzeichnis gewählt werden ?"), KX_TR("Frage"),
                   MB_YESNO) == IDYES;
    job.options = NewLinkOptions();
    if (fileNameAsDir) job.options.m_strDir = FileNameOfPath(ChosenPathText(chosen));
    if (IsEnding()) {
        return;  // the window ended while the question was open
    }
    if (!RunImportJob(this, job, [this] { return IsEnding(); })) {
        return;
    }
    if (job.error != 0) {
        MessageBox(KX_TR("Die Datei „%1“ konnte nicht gelesen werden:\n%2\n\nEs wurden keine "
                         "Links übernommen.")
                       .Arg(ChosenPathText(chosen))
                       .Arg(ErrorText(job.error)),
                   KX_TR("Error"), MB_OK | MB_ICONERROR);
        return;
    }
    AppendLinks(std::move(job.links));
    m_connection.SendCommand(CServerConnection::kSubmitBatch, std::string());
}
