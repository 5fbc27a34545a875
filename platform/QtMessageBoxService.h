// The real message boxes: QMessageBox with the German standard buttons (the translator that
// CClientApp installs gives "&Ja", "&Nein", "Abbrechen").
#pragma once

#include "platform/MessageBoxService.h"

class CQtMessageBoxService : public IMessageBoxService {
protected:
    int Show(const CMessageBoxRequest& request) override;
};
