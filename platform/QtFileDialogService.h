// The real file dialogs: Qt's own (not the desktop portal's, which can hang without a
// session bus), in German.
#pragma once

#include <QString>

#include "platform/FileDialogService.h"

class CQtFileDialogService : public IFileDialogService {
public:
    CFileDialogResult Run(const CFileDialogRequest& request) override;

    // The two forms of a chosen path (also used by the recorder).
    static CFileDialogResult Accepted(const QString& path);
};
