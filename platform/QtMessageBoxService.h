// The real message boxes: QMessageBox with the text and title in the user's language, and
// the standard buttons in it too (Qt's catalog that CTranslation installs gives "&Ja",
// "&Nein", "Abbrechen" in German).
#pragma once

#include "platform/MessageBoxService.h"

class CQtMessageBoxService : public IMessageBoxService {
protected:
    int Show(const CMessageBoxRequest& request) override;
};
