// The main window's control ids and the command ids of its menu, for the files that route
// and handle them.
#pragma once

namespace MainDialogIds {

// Controls.
enum : int {
    kIdStatus = 1017,
    kIdClipboard = 1018,
    kIdConnect = 1019,
    kIdList = 1021,
    kIdUpdate = 1022,
    kIdDebug = 1023,
    kIdReset = 1024,
    // The program's own addition to the control bar, apart from the template's ids.
    kIdAutoUpdate = 1100,
    kIdFilter = 1101,       // the filter line
    kIdStateChoice = 1102,  // "Alle", "Lokal", "Läuft", "Fertig", "Fehler"
    kIdCounts = 1103,       // the counts of the links
    kIdFilterLabel = 1104,
    kIdStateLabel = 1105,
    kIdNotice = 1106,  // what the last drop, paste or removal did
};

// Menu commands.
enum : int {
    kCmdImportHtml = 40006,
    kCmdImportLinkFile = 40007,
    kCmdExport = 40020,
    kCmdExit = 40010,
    kCmdServer = 40003,
    kCmdDownload = 40004,
    kCmdPassword = 40005,
    kCmdPrograms = 40011,
    kCmdConnect = 40018,
    kCmdDisconnect = 40019,
    kCmdUsers = 40012,
    kCmdVersion = 40013,
    kCmdVar = 40014,
    kCmdSysInfo = 40015,
    kCmdCmd = 40016,
    kCmdLget = 40021,
    kCmdStore = 40026,
    kCmdFtp = 40001,
    kCmdTelnet = 40002,
    kCmdAbout = 40017,
    // "Optionen" > "Sprache": the template's two, then one per catalog (up to 40049).
    kCmdLanguageAuto = 40030,
    kCmdLanguageGerman = 40031,
    kCmdLanguageFirstCatalog = 40032,
    // The program's own additions, apart from the template's ids.
    kCmdOpenFolder = 40100,  // "Datei" > "Ordner öffnen ..."
    kCmdTrayIcon = 40101,    // "Optionen" > "Symbol im Infobereich"
    kCmdRemoveFinished = 40027,  // "Datei" > "Fertige entfernen"
};

}  // namespace MainDialogIds
