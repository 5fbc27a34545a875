// What the settings dialogs need from the main window: the settings record they start from.
#pragma once

class CData;

class ISettingsHost {
public:
    virtual ~ISettingsHost() = default;
    virtual CData& Data() = 0;
};
