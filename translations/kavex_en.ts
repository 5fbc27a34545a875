<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>Kavex</name>
    <message>
        <location filename="../app/CommandLine.cpp"/>
        <source>Nach --folder fehlt der Ordner.</source>
        <translation>The folder is missing after --folder.</translation>
    </message>
    <message>
        <location filename="../app/CommandLine.cpp"/>
        <source>Unbekannte Option „%1“.</source>
        <translation>Unknown option “%1”.</translation>
    </message>
    <message>
        <location filename="../app/CommandLine.cpp"/>
        <source>„%1“ ist kein Link: übernommen werden nur Adressen, die mit http:// oder ftp:// beginnen.</source>
        <translation>“%1” is no link: only addresses that begin with http:// or ftp:// are taken.</translation>
    </message>
    <message>
        <location filename="../app/CommandLine.cpp"/>
        <source>Aufruf: kavex-client [--folder ORDNER] [URL ...]

Kavex Client führt eine Liste von Links und übergibt sie einem Kavex-Server als
Download-Aufträge. Einstellungen und Links stehen in data.ini und links.dat im
Startordner; in einem Ordner läuft immer nur ein Kavex Client.

  URL ...          Links, die mit http:// oder ftp:// beginnen: sie kommen in die
                   Liste und gehen an den Server, sobald eine Verbindung besteht.
                   Läuft im Ordner schon ein Kavex Client, bekommt er die Links,
                   sein Fenster kommt nach vorn, und dieser Aufruf endet gleich.
  --folder ORDNER  der Startordner (wird angelegt, wenn er fehlt). Ohne diese
                   Angabe der Ordner, in dem der Aufruf steht.
  --menu           wie beim Start aus dem Menü des Desktops: ohne --folder ist der
                   Startordner $XDG_DATA_HOME/kavex-client
                   (sonst ~/.local/share/kavex-client), und was beim Start
                   misslingt, sagt auch ein Fenster.
  -h, --help       zeigt diese Hilfe
      --version    zeigt die Version

Rückgabewert: 0, wenn der Client lief oder die Links übergeben hat; 1, wenn der
Start oder die Übergabe misslang; 2 bei einem falschen Aufruf (etwa einem
Argument, das kein Link ist).
</source>
        <translation>Usage: kavex-client [--folder FOLDER] [URL ...]

Kavex Client keeps a list of links and hands them to a Kavex server as download
jobs. Settings and links are kept in data.ini and links.dat in the start folder;
only one Kavex Client runs in a folder at a time.

  URL ...          links that begin with http:// or ftp://: they go into the list
                   and to the server as soon as a connection stands.
                   When a Kavex Client runs in the folder already, it gets the
                   links, its window comes to the front, and this call ends at once.
  --folder FOLDER  the start folder (made when it is missing). Without it, the
                   folder the call is made in.
  --menu           as when started from the desktop&apos;s menu: without --folder the
                   start folder is $XDG_DATA_HOME/kavex-client
                   (else ~/.local/share/kavex-client), and what fails at the start
                   is said in a window too.
  -h, --help       shows this help
      --version    shows the version

Exit status: 0 when the client ran or handed the links over; 1 when the start or
the hand-over failed; 2 for a wrong call (such as an argument that is no link).
</translation>
    </message>
    <message>
        <location filename="../app/FinishNotices.cpp"/>
        <source>Download fertig: %1</source>
        <translation>Download finished: %1</translation>
    </message>
    <message>
        <location filename="../app/FinishNotices.cpp"/>
        <source>Download fehlgeschlagen: %1</source>
        <translation>Download failed: %1</translation>
    </message>
    <message>
        <location filename="../app/FinishNotices.cpp"/>
        <source>%1 Downloads fertig</source>
        <translation>Downloads finished: %1</translation>
    </message>
    <message>
        <location filename="../app/FinishNotices.cpp"/>
        <source>%1 Downloads fehlgeschlagen</source>
        <translation>Downloads failed: %1</translation>
    </message>
    <message>
        <location filename="../app/FinishNotices.cpp"/>
        <source>%1 Downloads fertig, %2 fehlgeschlagen</source>
        <translation>Downloads finished: %1, failed: %2</translation>
    </message>
    <message>
        <location filename="../app/FinishNotices.cpp"/>
        <source>%1 (fehlgeschlagen)</source>
        <translation>%1 (failed)</translation>
    </message>
    <message>
        <location filename="../app/FinishNotices.cpp"/>
        <source>%1 (fehlgeschlagen: %2)</source>
        <translation>%1 (failed: %2)</translation>
    </message>
    <message>
        <location filename="../app/FinishNotices.cpp"/>
        <source>
und %1 weitere</source>
        <translation>
and %1 more</translation>
    </message>
    <message>
        <location filename="../app/LinkListModel.cpp"/>
        <source>F I L E</source>
        <translation>F I L E</translation>
    </message>
    <message>
        <location filename="../app/LinkListModel.cpp"/>
        <source>Size</source>
        <translation>Size</translation>
    </message>
    <message>
        <location filename="../app/LinkListModel.cpp"/>
        <location filename="../app/StatusLine.cpp"/>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <location filename="../app/LinkListModel.cpp"/>
        <location filename="../app/MainDialog.cpp"/>
        <location filename="../app/MainDialogFolders.cpp"/>
        <location filename="../app/MainDialogSettings.cpp"/>
        <location filename="../app/MainDialogStores.cpp"/>
        <location filename="../app/MainDialogTransfer.cpp"/>
        <location filename="../app/main.cpp"/>
        <location filename="../dialogs/LgetDialog.cpp"/>
        <location filename="../dialogs/PasswordDialog.cpp"/>
        <location filename="../dialogs/ProgramPathsDialog.cpp"/>
        <location filename="../dialogs/ServerSettingsDialog.cpp"/>
        <location filename="../net/ServerConnection.cpp"/>
        <location filename="../net/ServerConnectionReplies.cpp"/>
        <location filename="../net/ServerConnectionTls.cpp"/>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <location filename="../app/LinkListModel.cpp"/>
        <source>%1 Bytes</source>
        <translation>%1 bytes</translation>
    </message>
    <message>
        <location filename="../app/MainDialog.cpp"/>
        <source>Das Befehlsfenster konnte nicht aufgebaut werden (%1). Befehle &gt; CMD bleibt ohne Wirkung.</source>
        <translation>The command window could not be built (%1). Commands &gt; CMD does nothing.</translation>
    </message>
    <message>
        <location filename="../app/MainDialog.cpp"/>
        <location filename="../app/MainDialogConnection.cpp"/>
        <source>Trennen</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <location filename="../app/MainDialog.cpp"/>
        <location filename="../app/MainDialogConnection.cpp"/>
        <location filename="../app/MainDialogSettings.cpp"/>
        <location filename="../res/MainDialog.dlg"/>
        <source>Verbinden</source>
        <translation>Connect</translation>
    </message>
    <message>
        <location filename="../app/MainDialog.cpp"/>
        <source>

Trotzdem beenden?</source>
        <translation>

Quit anyway?</translation>
    </message>
    <message>
        <location filename="../app/MainDialogConnection.cpp"/>
        <source>Es wurde Verbindung über Proxy gewählt!</source>
        <translation>A connection through the proxy has been chosen!</translation>
    </message>
    <message>
        <location filename="../app/MainDialogConnection.cpp"/>
        <location filename="../app/MainDialogLanguage.cpp"/>
        <location filename="../app/MainDialogStores.cpp"/>
        <location filename="../app/MainDialogTray.cpp"/>
        <location filename="../net/ServerConnection.cpp"/>
        <location filename="../res/MainMenu.menu"/>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <location filename="../app/MainDialogDrop.cpp"/>
        <source>1 Link hinzugefügt</source>
        <translation>1 link added</translation>
    </message>
    <message>
        <location filename="../app/MainDialogDrop.cpp"/>
        <source>%1 Links hinzugefügt</source>
        <translation>%1 links added</translation>
    </message>
    <message>
        <location filename="../app/MainDialogDrop.cpp"/>
        <source>; 1 Zeile war keine URL</source>
        <translation>; 1 line was no URL</translation>
    </message>
    <message>
        <location filename="../app/MainDialogDrop.cpp"/>
        <source>; %1 Zeilen waren keine URLs</source>
        <translation>; %1 lines were no URLs</translation>
    </message>
    <message>
        <location filename="../app/MainDialogFolders.cpp"/>
        <location filename="../res/MainMenu.menu"/>
        <source>Zuletzt benutzt</source>
        <translation>Recently used</translation>
    </message>
    <message>
        <location filename="../app/MainDialogFolders.cpp"/>
        <source>Ordner öffnen</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <location filename="../app/MainDialogFolders.cpp"/>
        <source>Den Ordner „%1“ gibt es nicht mehr.</source>
        <translation>The folder “%1” is no longer there.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogFolders.cpp"/>
        <source>Kavex Client konnte für den Ordner „%1“ nicht gestartet werden.</source>
        <translation>Kavex Client could not be started for the folder “%1”.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogFolders.cpp"/>
        <source>(keine)</source>
        <translation>(none)</translation>
    </message>
    <message>
        <location filename="../app/MainDialogLanguage.cpp"/>
        <source>Die gewählte Sprache gilt ab dem nächsten Start des Clients.</source>
        <translation>The language chosen applies from the next start of the client.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogListMenu.cpp"/>
        <source>Sollen die %1 ausgewählten Links aus der Liste entfernt werden?
Auf dem Server bleiben ihre Aufträge bestehen.</source>
        <translation>Remove the %1 selected links from the list?
Their jobs stay on the server.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogListMenu.cpp"/>
        <location filename="../app/MainDialogTransfer.cpp"/>
        <source>Frage</source>
        <translation>Question</translation>
    </message>
    <message>
        <location filename="../app/MainDialogListMenu.cpp"/>
        <source>Die Liste hat keine fertigen Links.</source>
        <translation>The list has no finished links.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogListMenu.cpp"/>
        <source>Sollen die %1 fertigen Links (ohne Fehler) aus der Liste entfernt werden?
Auf dem Server bleiben ihre Aufträge bestehen.</source>
        <translation>Remove the %1 finished links (without errors) from the list?
Their jobs stay on the server.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogListMenu.cpp"/>
        <source>1 Link aus der Liste entfernt.</source>
        <translation>1 link removed from the list.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogListMenu.cpp"/>
        <source>%1 Links aus der Liste entfernt.</source>
        <translation>%1 links removed from the list.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogListMenu.cpp"/>
        <source>1 URL in die Zwischenablage kopiert.</source>
        <translation>1 URL copied to the clipboard.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogListMenu.cpp"/>
        <source>%1 URLs in die Zwischenablage kopiert.</source>
        <translation>%1 URLs copied to the clipboard.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogListView.cpp"/>
        <source>Alle</source>
        <translation>All</translation>
    </message>
    <message>
        <location filename="../app/MainDialogListView.cpp"/>
        <source>Lokal</source>
        <translation>Local</translation>
    </message>
    <message>
        <location filename="../app/MainDialogListView.cpp"/>
        <source>Läuft</source>
        <translation>Running</translation>
    </message>
    <message>
        <location filename="../app/MainDialogListView.cpp"/>
        <source>Fertig</source>
        <translation>Finished</translation>
    </message>
    <message>
        <location filename="../app/MainDialogListView.cpp"/>
        <source>Fehler</source>
        <translation>Failed</translation>
    </message>
    <message>
        <location filename="../app/MainDialogListView.cpp"/>
        <source>URL oder Dateiname (Strg+F)</source>
        <translation>URL or file name (Ctrl+F)</translation>
    </message>
    <message>
        <location filename="../app/MainDialogListView.cpp"/>
        <source>Filter … von %1 Links</source>
        <translation>Filter … of %1 links</translation>
    </message>
    <message>
        <location filename="../app/MainDialogListView.cpp"/>
        <source>%1 von %2 Links</source>
        <translation>%1 of %2 links</translation>
    </message>
    <message>
        <location filename="../app/MainDialogListView.cpp"/>
        <source>%1 Links</source>
        <translation>%1 links</translation>
    </message>
    <message>
        <location filename="../app/MainDialogListView.cpp"/>
        <source> – lokal %1, läuft %2, fertig %3, Fehler %4</source>
        <translation> – local %1, running %2, finished %3, failed %4</translation>
    </message>
    <message>
        <location filename="../app/MainDialogListView.cpp"/>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <location filename="../app/MainDialogSettings.cpp"/>
        <source>Programm wurde nicht richtig spezizfiziert.
Soll standard Programm gestartet werden?</source>
        <translation>The program was not specified correctly.
Start the standard program?</translation>
    </message>
    <message>
        <location filename="../app/MainDialogSettings.cpp"/>
        <source>Das Standardprogramm „%1“ ist nicht installiert.
Installieren Sie das Paket „%1“ oder tragen Sie unter Optionen &gt; Programme ein anderes Programm ein.</source>
        <translation>The standard program “%1” is not installed.
Install the package “%1”, or enter another program under Options &gt; Programs.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogSettings.cpp"/>
        <source>Das Standardprogramm „%1“ konnte nicht gestartet werden: Es wurde kein Terminal gefunden (x-terminal-emulator, $TERMINAL, xterm).
Installieren Sie ein Terminal wie xterm oder tragen Sie unter Optionen &gt; Programme ein Programm ein.</source>
        <translation>The standard program “%1” could not be started: no terminal was found (x-terminal-emulator, $TERMINAL, xterm).
Install a terminal such as xterm, or enter a program under Options &gt; Programs.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogSettings.cpp"/>
        <source>Das gespeicherte Passwort konnte nicht aus dem Schlüsselbund entfernt werden%1.
Beim nächsten Start wird es wieder verwendet. Entfernen Sie es in der Passwortverwaltung des Desktops oder geben Sie unter Optionen &gt; Server ein anderes ein.</source>
        <translation>The saved password could not be removed from the keyring%1.
It will be used again at the next start. Remove it in the desktop&apos;s password manager, or enter another one under Options &gt; Server.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogSettings.cpp"/>
        <source>Das Passwort kann nicht sicher gespeichert werden: Der Schlüsselbund des Desktops ist nicht erreichbar oder hat es abgelehnt%1.
Es gilt nur bis zum Ende dieser Sitzung und wird nirgends sonst gespeichert, auch nicht in data.ini.

Damit es erhalten bleibt, starten Sie einen Schlüsselbund wie GNOME Keyring oder KWallet, starten den Client neu und geben das Passwort unter Optionen &gt; Server erneut ein.</source>
        <translation>The password cannot be kept safely: the desktop&apos;s keyring cannot be reached or refused it%1.
It holds only until the end of this session and is kept nowhere else, not in data.ini either.

To keep it, start a keyring such as GNOME Keyring or KWallet, restart the client and enter the password again under Options &gt; Server.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogStores.cpp"/>
        <source>
Die Datei wurde nach „%1“ verschoben.</source>
        <translation>
The file was moved to “%1”.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogStores.cpp"/>
        <source>
Sie konnte nicht beiseitegelegt werden (%1) und wird beim nächsten Speichern ersetzt.</source>
        <translation>
It could not be put aside (%1) and will be replaced at the next save.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogStores.cpp"/>
        <source>Die Datei „%1“ ist kein Journal der Linkliste und wurde nicht gelesen.</source>
        <translation>The file “%1” is no journal of the link list and was not read.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogStores.cpp"/>
        <source>Die Datei „%1“ enthält Änderungen an einer „links.dat“, die fehlt oder beschädigt ist; sie wurden nicht übernommen.</source>
        <translation>The file “%1” holds changes to a “links.dat” that is missing or damaged; they were not applied.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogStores.cpp"/>
        <source>Die Datei „%1“ gehört zu einer anderen Fassung von „links.dat“; ihre Änderungen wurden nicht übernommen.</source>
        <translation>The file “%1” belongs to another version of “links.dat”; its changes were not applied.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogStores.cpp"/>
        <source>Die Datei „%1“ ist beschädigt. Übernommen wurden %2 Änderungen; die übrigen fehlen in der Liste.</source>
        <translation>The file “%1” is damaged. Changes applied: %2; the others are missing from the list.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogStores.cpp"/>
        <source>Die Datei „%1“ konnte nicht gelesen werden (%2). Die Änderungen seit dem letzten vollständigen Speichern fehlen in der Liste.</source>
        <translation>The file “%1” could not be read (%2). The changes since the last full save are missing from the list.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogStores.cpp"/>
        <source>Die Datei „%1“ ist beschädigt. </source>
        <translation>The file “%1” is damaged. </translation>
    </message>
    <message>
        <location filename="../app/MainDialogStores.cpp"/>
        <source>Gelesen wurden %1 von %2 Links; sie stehen in der Liste.</source>
        <translation>Links read: %1 of %2; they are in the list.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogStores.cpp"/>
        <source>Gelesen wurden %1 von %2 Einstellungen; die übrigen haben ihre Standardwerte.</source>
        <translation>Settings read: %1 of %2; the others have their default values.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogStores.cpp"/>
        <source>Die Datei „%1“ konnte nicht gelesen werden (%2). </source>
        <translation>The file “%1” could not be read (%2). </translation>
    </message>
    <message>
        <location filename="../app/MainDialogStores.cpp"/>
        <source>Die Liste beginnt leer.</source>
        <translation>The list starts empty.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogStores.cpp"/>
        <source>Es gelten die Standardeinstellungen.</source>
        <translation>The default settings apply.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogStores.cpp"/>
        <source>
Sobald der Schlüsselbund das Passwort daraus aufgenommen hat, wird es aus der beiseitegelegten Datei entfernt.</source>
        <translation>
Once the keyring has taken the password from it, it is removed from the file put aside.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogStores.cpp"/>
        <source>Das Passwort konnte nicht aus der beiseitegelegten Datei „%1“ entfernt werden (%2).
Es ist im Schlüsselbund gespeichert; die Datei ist nur für Sie lesbar. Löschen Sie sie, sobald Sie sie nicht mehr brauchen.</source>
        <translation>The password could not be removed from the file put aside “%1” (%2).
It is kept in the keyring; only you can read the file. Delete it as soon as you no longer need it.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogStores.cpp"/>
        <source>Alle Links gehen verloren!
Wollen Sie wirklich fortfahren?</source>
        <translation>All links will be lost!
Do you really want to go on?</translation>
    </message>
    <message>
        <location filename="../app/MainDialogTransfer.cpp"/>
        <source>Das Feld „Code - Info:“</source>
        <translation>The field “Code - Info:”</translation>
    </message>
    <message>
        <location filename="../app/MainDialogTransfer.cpp"/>
        <source>Das Downloadverzeichnis (Optionen &gt; Download)</source>
        <translation>The download folder (Options &gt; Download)</translation>
    </message>
    <message>
        <location filename="../app/MainDialogTransfer.cpp"/>
        <source>Das Feld „Filename:“</source>
        <translation>The field “File name:”</translation>
    </message>
    <message>
        <location filename="../app/MainDialogTransfer.cpp"/>
        <source>STORE wurde nicht gesendet: %1 enthält ein Leerzeichen.
Der Server trennt die Felder des Befehls an den Leerzeichen. Bitte ohne Leerzeichen eingeben.</source>
        <translation>STORE was not sent: %1 holds a blank.
The server splits the fields of the command at the blanks. Please enter it without blanks.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogTransfer.cpp"/>
        <source>STORE wurde nicht gesendet: %1 enthält einen Zeilenumbruch oder ein Nullzeichen, das den Befehl vorzeitig beenden würde. Bitte entfernen.</source>
        <translation>STORE was not sent: %1 holds a line break or a null character, which would end the command early. Please remove it.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogTransfer.cpp"/>
        <location filename="../res/ExportDialog.dlg"/>
        <location filename="../res/MainMenu.menu"/>
        <source>Exportieren</source>
        <translation>Export</translation>
    </message>
    <message>
        <location filename="../app/MainDialogTransfer.cpp"/>
        <source>Die Links werden exportiert …</source>
        <translation>Exporting the links …</translation>
    </message>
    <message>
        <location filename="../app/MainDialogTransfer.cpp"/>
        <source>Die Datei „%1“ konnte nicht vollständig geschrieben werden:
%2

Sie wurde an ihrem Platz überschrieben und ist jetzt unvollständig. Bitte die Ursache beheben und erneut exportieren.</source>
        <translation>The file “%1” could not be written completely:
%2

It was overwritten in its place and is now incomplete. Please remove the cause and export again.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogTransfer.cpp"/>
        <source>Die Datei „%1“ konnte nicht geschrieben werden:
%2

Eine bereits vorhandene Datei dieses Namens ist unverändert.</source>
        <translation>The file “%1” could not be written:
%2

A file of that name that was already there is unchanged.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogTransfer.cpp"/>
        <location filename="../res/MainMenu.menu"/>
        <source>Importieren</source>
        <translation>Import</translation>
    </message>
    <message>
        <location filename="../app/MainDialogTransfer.cpp"/>
        <source>Die Links werden eingelesen …</source>
        <translation>Reading the links …</translation>
    </message>
    <message>
        <location filename="../app/MainDialogTransfer.cpp"/>
        <source>Die Datei „%1“ konnte nicht geöffnet werden:
%2</source>
        <translation>The file “%1” could not be opened:
%2</translation>
    </message>
    <message>
        <location filename="../app/MainDialogTransfer.cpp"/>
        <source>Soll FileName als Downloadverzeichnis gewählt werden ?</source>
        <translation>Use the file name as the download folder?</translation>
    </message>
    <message>
        <location filename="../app/MainDialogTransfer.cpp"/>
        <source>Die Datei „%1“ konnte nicht gelesen werden:
%2

Es wurden keine Links übernommen.</source>
        <translation>The file “%1” could not be read:
%2

No links were taken over.</translation>
    </message>
    <message>
        <location filename="../app/MainDialogTray.cpp"/>
        <source>Die Zwischenablage enthält keinen Link: übernommen werden nur Texte, die mit http:// oder ftp:// beginnen.</source>
        <translation>The clipboard holds no link: only texts that begin with http:// or ftp:// are taken.</translation>
    </message>
    <message>
        <location filename="../app/SaveMessages.cpp"/>
        <source>

Bis es wieder gelingt, sind die Änderungen nur im Programm. Das Speichern wird alle %1 Sekunden erneut versucht; die Statuszeile zeigt, wenn es wieder gelingt.</source>
        <translation>

Until it works again, the changes are in the program only. Saving is tried again every %1 seconds; the status line shows when it works again.</translation>
    </message>
    <message>
        <location filename="../app/SaveMessages.cpp"/>
        <source>Nicht gespeichert seit %1 (%2: %3), wird erneut versucht …</source>
        <translation>Not saved since %1 (%2: %3), trying again …</translation>
    </message>
    <message>
        <location filename="../app/SaveMessages.cpp"/>
        <source>Liste und Einstellungen sind wieder gespeichert.</source>
        <translation>The list and the settings are saved again.</translation>
    </message>
    <message>
        <location filename="../app/SaveMessages.cpp"/>
        <source>Die Einstellungen sind wieder gespeichert.</source>
        <translation>The settings are saved again.</translation>
    </message>
    <message>
        <location filename="../app/SaveMessages.cpp"/>
        <source>Die Liste ist wieder gespeichert.</source>
        <translation>The list is saved again.</translation>
    </message>
    <message>
        <location filename="../app/SaveMessages.cpp"/>
        <source>Die Datei „%1“ konnte nicht gespeichert werden: %2.</source>
        <translation>The file “%1” could not be saved: %2.</translation>
    </message>
    <message>
        <location filename="../app/SaveMessages.cpp"/>
        <source>Verloren gehen die Änderungen der Einstellungen seit %1.</source>
        <translation>Lost are the changes of the settings since %1.</translation>
    </message>
    <message>
        <location filename="../app/SaveMessages.cpp"/>
        <source>Verloren gehen die Änderungen der Liste seit %1.</source>
        <translation>Lost are the changes of the list since %1.</translation>
    </message>
    <message>
        <location filename="../app/SaveMessages.cpp"/>
        <source>Die Änderungen der Liste stehen in „links.dat.journal“ und werden beim nächsten Start übernommen.</source>
        <translation>The changes of the list are in “links.dat.journal” and are taken over at the next start.</translation>
    </message>
    <message>
        <location filename="../app/SaveMessages.cpp"/>
        <source>Seit dem letzten Speichern hat sich nichts geändert; es geht nichts verloren.</source>
        <translation>Nothing has changed since the last save; nothing is lost.</translation>
    </message>
    <message>
        <location filename="../app/StartFolder.cpp"/>
        <source>„%1“ ist kein Ordner.</source>
        <translation>“%1” is no folder.</translation>
    </message>
    <message>
        <location filename="../app/StartFolder.cpp"/>
        <source>Der Ordner „%1“ ist nicht erreichbar.</source>
        <translation>The folder “%1” cannot be reached.</translation>
    </message>
    <message>
        <location filename="../app/StartFolder.cpp"/>
        <source>Der Ordner „%1“ konnte nicht angelegt werden: %2</source>
        <translation>The folder “%1” could not be made: %2</translation>
    </message>
    <message>
        <location filename="../app/StatusLine.cpp"/>
        <source>„%1“</source>
        <translation>“%1”</translation>
    </message>
    <message>
        <location filename="../app/StatusLine.cpp"/>
        <source>Sende Links</source>
        <translation>Sending links</translation>
    </message>
    <message>
        <location filename="../app/StatusLine.cpp"/>
        <source>%1 von %2</source>
        <translation>%1 of %2</translation>
    </message>
    <message>
        <location filename="../app/StatusLine.cpp"/>
        <source>die Anmeldung</source>
        <translation>the login</translation>
    </message>
    <message>
        <location filename="../app/StatusLine.cpp"/>
        <source>Keine Antwort des Servers auf %1 in %2 s, Verbindung getrennt</source>
        <translation>No answer of the server to %1 in %2 s, disconnected</translation>
    </message>
    <message>
        <location filename="../app/StatusLine.cpp"/>
        <source>keine Antwort des Servers auf %1 in %2 s, Verbindung getrennt</source>
        <translation>no answer of the server to %1 in %2 s, disconnected</translation>
    </message>
    <message>
        <location filename="../app/StatusLine.cpp"/>
        <source>Keine Antwort des Proxys auf %1 in %2 s, Proxy-Verbindung geschlossen</source>
        <translation>No answer of the proxy to %1 in %2 s, proxy connection closed</translation>
    </message>
    <message>
        <location filename="../app/StatusLine.cpp"/>
        <source>keine Antwort des Proxys auf %1 in %2 s, Proxy-Verbindung geschlossen</source>
        <translation>no answer of the proxy to %1 in %2 s, proxy connection closed</translation>
    </message>
    <message>
        <location filename="../app/StatusLine.cpp"/>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <location filename="../app/StatusLine.cpp"/>
        <source>%1 beendet um %2: %3</source>
        <translation>%1 done at %2: %3</translation>
    </message>
    <message>
        <location filename="../app/StatusLine.cpp"/>
        <source>, davon %1 ohne Statusmeldung</source>
        <translation>, %1 of them without a status report</translation>
    </message>
    <message>
        <location filename="../app/StatusLine.cpp"/>
        <source>der Server lehnt %1 ab: %2</source>
        <translation>the server refuses %1: %2</translation>
    </message>
    <message>
        <location filename="../app/StatusLine.cpp"/>
        <source>Verbindung beendet</source>
        <translation>connection ended</translation>
    </message>
    <message>
        <location filename="../app/StatusLine.cpp"/>
        <source>Anfrage konnte nicht gesendet werden</source>
        <translation>the request could not be sent</translation>
    </message>
    <message>
        <location filename="../app/StatusLine.cpp"/>
        <source>Liste zurückgesetzt</source>
        <translation>list reset</translation>
    </message>
    <message>
        <location filename="../app/StatusLine.cpp"/>
        <source>%1 abgebrochen um %2 nach %3: %4</source>
        <translation>%1 stopped at %2 after %3: %4</translation>
    </message>
    <message>
        <location filename="../app/StatusLine.cpp"/>
        <source>Warte auf Antwort des Proxys: %1</source>
        <translation>Waiting for the proxy&apos;s answer: %1</translation>
    </message>
    <message>
        <location filename="../app/StatusLine.cpp"/>
        <source>Warte auf Antwort des Servers: %1</source>
        <translation>Waiting for the server&apos;s answer: %1</translation>
    </message>
    <message>
        <location filename="../app/StatusLine.cpp"/>
        <source>Warte auf den Schlüsselbund …</source>
        <translation>Waiting for the keyring …</translation>
    </message>
    <message>
        <location filename="../app/StatusLine.cpp"/>
        <source>Verbindung verloren – neuer Versuch in %1 s</source>
        <translation>Connection lost – next try in %1 s</translation>
    </message>
    <message>
        <location filename="../app/StatusLine.cpp"/>
        <source>Verbindung verloren – neuer Versuch …</source>
        <translation>Connection lost – trying again …</translation>
    </message>
    <message>
        <location filename="../app/StatusLine.cpp"/>
        <source>Verbunden</source>
        <translation>Connected</translation>
    </message>
    <message>
        <location filename="../app/StatusLine.cpp"/>
        <location filename="../res/ServerSettingsDialog.dlg"/>
        <source>Proxy</source>
        <translation>Proxy</translation>
    </message>
    <message>
        <location filename="../app/StatusLine.cpp"/>
        <location filename="../res/MainDialog.dlg"/>
        <source>Nicht verbunden</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <location filename="../app/TrayIcon.cpp"/>
        <source>Fenster zeigen</source>
        <translation>Show window</translation>
    </message>
    <message>
        <location filename="../app/TrayIcon.cpp"/>
        <source>Link aus der Zwischenablage hinzufügen</source>
        <translation>Add link from the clipboard</translation>
    </message>
    <message>
        <location filename="../app/TrayIcon.cpp"/>
        <location filename="../res/MainMenu.menu"/>
        <source>Beenden</source>
        <translation>Exit</translation>
    </message>
    <message>
        <location filename="../app/TrayIcon.cpp"/>
        <source>Laufend: %1</source>
        <translation>Running: %1</translation>
    </message>
    <message>
        <location filename="../app/TrayIcon.cpp"/>
        <source>Fertig: %1</source>
        <translation>Finished: %1</translation>
    </message>
    <message>
        <location filename="../app/TrayIcon.cpp"/>
        <source>Fehlgeschlagen: %1</source>
        <translation>Failed: %1</translation>
    </message>
    <message>
        <location filename="../app/UiText.cpp"/>
        <source>Die Datei „%1“ konnte nicht gespeichert werden:
%2

Die bisherige Datei ist unverändert.</source>
        <translation>The file “%1” could not be saved:
%2

The previous file is unchanged.</translation>
    </message>
    <message>
        <location filename="../app/main.cpp"/>
        <source> (kavex-client --help sagt, was geht.)</source>
        <translation> (kavex-client --help says what works.)</translation>
    </message>
    <message>
        <location filename="../app/main.cpp"/>
        <source>Der Ordner „%1“ wurde angelegt.</source>
        <translation>The folder “%1” was made.</translation>
    </message>
    <message>
        <location filename="../app/main.cpp"/>
        <source>Der Schlüsselbund hat nicht geantwortet; das Passwort ist womöglich nicht gespeichert.</source>
        <translation>The keyring did not answer; the password may not be saved.</translation>
    </message>
    <message>
        <location filename="../dialogs/CommandWindow.cpp"/>
        <source>[Ältere Antworten wurden verworfen; hier stehen nur die neuesten.]</source>
        <translation>[Older replies were dropped; only the newest are shown here.]</translation>
    </message>
    <message>
        <location filename="../dialogs/ExportDialog.cpp"/>
        <source>Bitte zuerst eine Auswahl treffen !</source>
        <translation>Please make a choice first!</translation>
    </message>
    <message>
        <location filename="../dialogs/LgetDialog.cpp"/>
        <source>Das Feld „Dateitypen:“ enthält ein Leerzeichen.
Der Server trennt die Felder des LGET-Befehls an den Leerzeichen. Bitte die Dateitypen ohne Leerzeichen eingeben.</source>
        <translation>The field “File types:” holds a blank.
The server splits the fields of the LGET command at the blanks. Please enter the file types without blanks.</translation>
    </message>
    <message>
        <location filename="../dialogs/LgetDialog.cpp"/>
        <source>Das Feld „Dateitypen:“ enthält ein Anführungszeichen, mit dem der Server die folgenden Felder des LGET-Befehls falsch lesen würde. Bitte entfernen.</source>
        <translation>The field “File types:” holds a quote, which would make the server misread the following fields of the LGET command. Please remove it.</translation>
    </message>
    <message>
        <location filename="../dialogs/LgetDialog.cpp"/>
        <source>Das Feld „Dateitypen:“ enthält einen Zeilenumbruch oder ein Nullzeichen, das den Befehl vorzeitig beenden würde. Bitte entfernen.</source>
        <translation>The field “File types:” holds a line break or a null character, which would end the command early. Please remove it.</translation>
    </message>
    <message>
        <location filename="../dialogs/LgetDialog.cpp"/>
        <source>Bitte Url eingeben!</source>
        <translation>Please enter a URL!</translation>
    </message>
    <message>
        <location filename="../dialogs/PasswordDialog.cpp"/>
        <source>Eingaben stimmen nicht überein.
Erneut versuchen?</source>
        <translation>The entries do not match.
Try again?</translation>
    </message>
    <message>
        <location filename="../dialogs/ProgramPathsDialog.cpp"/>
        <source>Der Pfad der gewählten Datei enthält Zeichen, die nicht gespeichert werden können.
Bitte wählen Sie eine Datei, deren Pfad nur westeuropäische Zeichen enthält, oder geben Sie den Befehl von Hand ein.</source>
        <translation>The path of the chosen file holds characters that cannot be saved.
Please choose a file whose path holds only Western European characters, or type the command in by hand.</translation>
    </message>
    <message>
        <location filename="../dialogs/ServerSettingsDialog.cpp"/>
        <source>Der Name im Feld „Server:“</source>
        <translation>The name in the field “Server:”</translation>
    </message>
    <message>
        <location filename="../dialogs/ServerSettingsDialog.cpp"/>
        <source>Der Name im Feld „Server:“ des Proxys</source>
        <translation>The name in the proxy&apos;s field “Server:”</translation>
    </message>
    <message>
        <location filename="../dialogs/ServerSettingsDialog.cpp"/>
        <source>die Eingabe</source>
        <translation>in the entry</translation>
    </message>
    <message>
        <location filename="../platform/DataExchange.cpp"/>
        <source>Bitte geben Sie eine ganze Zahl ein.</source>
        <translation>Please enter a whole number.</translation>
    </message>
    <message>
        <location filename="../platform/DataExchange.cpp"/>
        <source>Bitte geben Sie eine ganze Zahl zwischen %1 und %2 ein.</source>
        <translation>Please enter a whole number between %1 and %2.</translation>
    </message>
    <message>
        <location filename="../platform/DataExchange.cpp"/>
        <source>Das Passwort enthält ein Zeichen, das nicht gespeichert werden kann.
Bitte verwenden Sie nur westeuropäische Buchstaben, Ziffern und Satzzeichen.</source>
        <translation>The password holds a character that cannot be saved.
Please use only Western European letters, digits and punctuation.</translation>
    </message>
    <message>
        <location filename="../platform/DataExchange.cpp"/>
        <source>Das Feld enthält ein Zeichen, das nicht gespeichert werden kann (%1).
Bitte entfernen oder ersetzen Sie es.</source>
        <translation>The field holds a character that cannot be saved (%1).
Please remove or replace it.</translation>
    </message>
    <message>
        <location filename="../platform/FolderLock.cpp"/>
        <source>keine gewöhnliche Datei</source>
        <translation>no regular file</translation>
    </message>
    <message>
        <location filename="../platform/FolderLock.cpp"/>
        <source>die Datei wird immer wieder ersetzt</source>
        <translation>the file is replaced again and again</translation>
    </message>
    <message>
        <location filename="../platform/HandOver.cpp"/>
        <source>„%1“ kann nicht angelegt werden: %2</source>
        <translation>“%1” cannot be made: %2</translation>
    </message>
    <message>
        <location filename="../platform/HandOver.cpp"/>
        <source>„%1“: %2</source>
        <translation>“%1”: %2</translation>
    </message>
    <message>
        <location filename="../platform/HandOver.cpp"/>
        <source>„%1“ ist kein Ordner dieses Benutzers.</source>
        <translation>“%1” is no folder of this user.</translation>
    </message>
    <message>
        <location filename="../platform/HandOver.cpp"/>
        <source>„%1“ ist für andere Benutzer offen.</source>
        <translation>“%1” is open to other users.</translation>
    </message>
    <message>
        <location filename="../platform/InstanceGuard.cpp"/>
        <source> (Prozess %1)</source>
        <translation> (process %1)</translation>
    </message>
    <message>
        <location filename="../platform/InstanceGuard.cpp"/>
        <source>Der Ordner „%1“ lässt sich nicht sperren (%2), so dass dort ein zweiter Kavex Client schreiben könnte. %3</source>
        <translation>The folder “%1” cannot be locked (%2), so a second Kavex Client could write there. %3</translation>
    </message>
    <message>
        <location filename="../platform/InstanceGuard.cpp"/>
        <source>Der Ordner „%1“ lässt sich nicht sperren (%2); nur ein weiterer Kavex Client dieses Benutzers auf diesem Rechner wird dort abgewiesen.</source>
        <translation>The folder “%1” cannot be locked (%2); only another Kavex Client of this user on this computer is turned away there.</translation>
    </message>
    <message>
        <location filename="../platform/InstanceGuard.cpp"/>
        <source>Weitere Aufrufe können diesem Client keine Links übergeben: %1</source>
        <translation>Later calls cannot hand links to this client: %1</translation>
    </message>
    <message>
        <location filename="../platform/InstanceGuard.cpp"/>
        <source> Die Links wurden nicht übergeben.</source>
        <translation> The links were not handed over.</translation>
    </message>
    <message>
        <location filename="../platform/InstanceGuard.cpp"/>
        <source>Im Ordner „%1“ läuft schon ein Kavex Client%2, der nicht antwortet.%3</source>
        <translation>A Kavex Client%2 runs in the folder “%1” already and does not answer.%3</translation>
    </message>
    <message>
        <location filename="../platform/InstanceGuard.cpp"/>
        <source>Im Ordner „%1“ läuft schon ein Kavex Client%2, der nicht erreichbar ist: %3%4</source>
        <translation>A Kavex Client%2 runs in the folder “%1” already and cannot be reached: %3%4</translation>
    </message>
    <message>
        <location filename="../platform/KeychainPasswordStore.cpp"/>
        <source>Fehler des Schlüsselbunds</source>
        <translation>an error of the keyring</translation>
    </message>
    <message>
        <location filename="../platform/KeychainPasswordStore.cpp"/>
        <source>kein Eintrag im Schlüsselbund</source>
        <translation>no entry in the keyring</translation>
    </message>
    <message>
        <location filename="../platform/KeychainPasswordStore.cpp"/>
        <source>der Eintrag ließ sich nicht löschen</source>
        <translation>the entry could not be deleted</translation>
    </message>
    <message>
        <location filename="../platform/KeychainPasswordStore.cpp"/>
        <source>der Zugriff wurde abgelehnt</source>
        <translation>access was denied</translation>
    </message>
    <message>
        <location filename="../platform/KeychainPasswordStore.cpp"/>
        <source>der Schlüsselbund verweigert den Zugriff, ist er gesperrt?</source>
        <translation>the keyring refuses access; is it locked?</translation>
    </message>
    <message>
        <location filename="../platform/KeychainPasswordStore.cpp"/>
        <source>kein Schlüsselbund-Dienst erreichbar</source>
        <translation>no keyring service can be reached</translation>
    </message>
    <message>
        <location filename="../platform/KeychainPasswordStore.cpp"/>
        <source>der Schlüsselbund kann das nicht</source>
        <translation>the keyring cannot do that</translation>
    </message>
    <message>
        <location filename="../platform/KeychainPasswordStore.cpp"/>
        <source>%1; Meldung: %2</source>
        <translation>%1; message: %2</translation>
    </message>
    <message>
        <location filename="../platform/QtFileDialogService.cpp"/>
        <source>Speichern unter</source>
        <translation>Save As</translation>
    </message>
    <message>
        <location filename="../platform/QtFileDialogService.cpp"/>
        <source>Öffnen</source>
        <translation>Open</translation>
    </message>
    <message>
        <location filename="../platform/QtMessageBoxService.cpp"/>
        <source>(Gekürzt: Der ganze Text ist %1 Zeichen in %2 Zeilen lang; er steht unter „Details“.)</source>
        <translation>(Shortened: the whole text is %1 characters in %2 lines long; it is under “Details”.)</translation>
    </message>
    <message>
        <location filename="../net/HostName.cpp"/>
        <source>%1 ist leer. Bitte %2 einen Rechnernamen oder eine IP-Adresse eintragen.</source>
        <translation>%1 is empty. Please enter a host name or an IP address %2.</translation>
    </message>
    <message>
        <location filename="../net/HostName.cpp"/>
        <source>%1 „%2“ ist kein gültiger Rechnername und keine IP-Adresse.&#xd;
Erlaubt sind ein Name wie kavex.example oder eine Adresse wie 192.0.2.1 oder ::1, ohne „http://“, Pfad und Port. Bitte %3 korrigieren.</source>
        <translation>%1 “%2” is no valid host name and no IP address.&#xd;
Allowed are a name such as kavex.example or an address such as 192.0.2.1 or ::1, without “http://”, path and port. Please correct it %3.</translation>
    </message>
    <message>
        <location filename="../net/ServerConnection.cpp"/>
        <source>Es konnte keine Verbindung hergestellt werden [Code: %1]</source>
        <translation>No connection could be made [Code: %1]</translation>
    </message>
    <message>
        <location filename="../net/ServerConnection.cpp"/>
        <source>Es konnte keine Verbindung zum Proxy hergestellt werden [Code: %1]</source>
        <translation>No connection to the proxy could be made [Code: %1]</translation>
    </message>
    <message>
        <location filename="../net/ServerConnection.cpp"/>
        <source>Zeitüberschreitung: Der Server hat nicht rechtzeitig geantwortet. Bitte Servername und Port prüfen.</source>
        <translation>Timeout: the server did not answer in time. Please check the server name and port.</translation>
    </message>
    <message>
        <location filename="../net/ServerConnection.cpp"/>
        <source>Zeitüberschreitung: Der Proxy hat nicht rechtzeitig geantwortet. Bitte Proxy-Server und Proxy-Port prüfen.</source>
        <translation>Timeout: the proxy did not answer in time. Please check the proxy server and proxy port.</translation>
    </message>
    <message>
        <location filename="../net/ServerConnection.cpp"/>
        <source>Benutzername, Passwort oder Befehl enthält einen Zeilenumbruch und kann nicht über den Proxy gesendet werden.&#xd;
Bitte die Eingabe korrigieren.</source>
        <translation>The user name, password or command holds a line break and cannot be sent through the proxy.&#xd;
Please correct the entry.</translation>
    </message>
    <message>
        <location filename="../net/ServerConnection.cpp"/>
        <source>Der Servername</source>
        <translation>The server name</translation>
    </message>
    <message>
        <location filename="../net/ServerConnection.cpp"/>
        <source>unter Optionen &gt; Server</source>
        <translation>under Options &gt; Server</translation>
    </message>
    <message>
        <location filename="../net/ServerConnection.cpp"/>
        <source>Mit Server verbunden</source>
        <translation>Connected to the server</translation>
    </message>
    <message>
        <location filename="../net/ServerConnection.cpp"/>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <location filename="../net/ServerConnection.cpp"/>
        <source>Falsches Passwort</source>
        <translation>Wrong password</translation>
    </message>
    <message>
        <location filename="../net/ServerConnection.cpp"/>
        <source>Verbindung geschlossen</source>
        <translation>Connection closed</translation>
    </message>
    <message>
        <location filename="../net/ServerConnection.cpp"/>
        <source>Der Name des Proxy-Servers</source>
        <translation>The name of the proxy server</translation>
    </message>
    <message>
        <location filename="../net/ServerConnectionBatches.cpp"/>
        <source>Mode: &#xd;
m_bBusy: %1 - m_bTransmitting: %2 - m_iActual: %3 - m_iUpdate: %4</source>
        <translation>Mode: &#xd;
m_bBusy: %1 - m_bTransmitting: %2 - m_iActual: %3 - m_iUpdate: %4</translation>
    </message>
    <message>
        <location filename="../net/ServerConnectionBatches.cpp"/>
        <location filename="../net/ServerConnectionReplies.cpp"/>
        <source>INFO</source>
        <translation>INFO</translation>
    </message>
    <message>
        <location filename="../net/ServerConnectionBatches.cpp"/>
        <source>%1 - wartet seit %2,%3 s auf die Antwort (nach %4 s wird die Verbindung beendet)</source>
        <translation>%1 - waiting for the answer for %2.%3 s (the connection ends after %4 s)</translation>
    </message>
    <message>
        <location filename="../net/ServerConnectionBatches.cpp"/>
        <source>, die Liste wurde seither zurückgesetzt</source>
        <translation>, the list has been reset since</translation>
    </message>
    <message>
        <location filename="../net/ServerConnectionBatches.cpp"/>
        <source>%1 - wartet auf das Passwort aus dem Schlüsselbund</source>
        <translation>%1 - waiting for the password from the keyring</translation>
    </message>
    <message>
        <location filename="../net/ServerConnectionBatches.cpp"/>
        <source>LOGIN - die Verbindung zum Server wird aufgebaut</source>
        <translation>LOGIN - the connection to the server is being made</translation>
    </message>
    <message>
        <location filename="../net/ServerConnectionBatches.cpp"/>
        <source>%1 - die Verbindung zum Proxy wird aufgebaut</source>
        <translation>%1 - the connection to the proxy is being made</translation>
    </message>
    <message>
        <location filename="../net/ServerConnectionBatches.cpp"/>
        <source>keine</source>
        <translation>none</translation>
    </message>
    <message>
        <location filename="../net/ServerConnectionBatches.cpp"/>
        <source>&#xd;
Anfrage: %1</source>
        <translation>&#xd;
Request: %1</translation>
    </message>
    <message>
        <location filename="../net/ServerConnectionReplies.cpp"/>
        <source>Der Proxy hat die Verbindung ohne Antwort geschlossen.&#xd;
Bitte den Befehl erneut senden.</source>
        <translation>The proxy closed the connection without an answer.&#xd;
Please send the command again.</translation>
    </message>
    <message>
        <location filename="../net/ServerConnectionReplies.cpp"/>
        <source>Downloads: %1
Queued: %2
Finished: %3
Users online: %4</source>
        <translation>Downloads: %1
Queued: %2
Finished: %3
Users online: %4</translation>
    </message>
    <message>
        <location filename="../net/ServerConnectionReplies.cpp"/>
        <location filename="../res/MainMenu.menu"/>
        <source>Var</source>
        <translation>Var</translation>
    </message>
    <message>
        <location filename="../net/ServerConnectionReplies.cpp"/>
        <location filename="../res/MainMenu.menu"/>
        <source>Users</source>
        <translation>Users</translation>
    </message>
    <message>
        <location filename="../net/ServerConnectionReplies.cpp"/>
        <source>Kavex-Server Version: %1</source>
        <translation>Kavex-Server Version: %1</translation>
    </message>
    <message>
        <location filename="../net/ServerConnectionReplies.cpp"/>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <location filename="../net/TlsText.cpp"/>
        <source>Optionen &gt; Server „Verschlüsselt (TLS)“</source>
        <translation>Options &gt; Server “Encrypted (TLS)”</translation>
    </message>
    <message>
        <location filename="../net/TlsText.cpp"/>
        <source>Es ist selbst signiert: keine Zertifizierungsstelle aus dem Zertifikatsspeicher des Systems bestätigt es.</source>
        <translation>It is self-signed: no certificate authority of the system&apos;s certificate store vouches for it.</translation>
    </message>
    <message>
        <location filename="../net/TlsText.cpp"/>
        <source>Sein Aussteller ist im Zertifikatsspeicher des Systems nicht bekannt.</source>
        <translation>Its issuer is not known to the system&apos;s certificate store.</translation>
    </message>
    <message>
        <location filename="../net/TlsText.cpp"/>
        <source>Es ist abgelaufen.</source>
        <translation>It has expired.</translation>
    </message>
    <message>
        <location filename="../net/TlsText.cpp"/>
        <source>Es ist noch nicht gültig.</source>
        <translation>It is not valid yet.</translation>
    </message>
    <message>
        <location filename="../net/TlsText.cpp"/>
        <source>Es ist nicht für den Namen „%1“ ausgestellt.</source>
        <translation>It is not issued for the name “%1”.</translation>
    </message>
    <message>
        <location filename="../net/TlsText.cpp"/>
        <source>Es wurde abgelehnt: %1</source>
        <translation>It was refused: %1</translation>
    </message>
    <message>
        <location filename="../net/TlsText.cpp"/>
        <source>unbekannter Grund</source>
        <translation>unknown reason</translation>
    </message>
    <message>
        <location filename="../net/TlsText.cpp"/>
        <source>Ausgestellt für: %1&#xd;
Ausgestellt von: %2&#xd;
Gültig von %3 bis %4&#xd;
SHA-256-Fingerabdruck:&#xd;
%5</source>
        <translation>Issued to: %1&#xd;
Issued by: %2&#xd;
Valid from %3 until %4&#xd;
SHA-256 fingerprint:&#xd;
%5</translation>
    </message>
    <message>
        <location filename="../net/TlsText.cpp"/>
        <source>&#xd;
Spricht der Server an diesem Port TLS? Bitte Port und %1 prüfen.</source>
        <translation>&#xd;
Does the server speak TLS on this port? Please check the port and %1.</translation>
    </message>
    <message>
        <location filename="../net/TlsText.cpp"/>
        <source>Warnung: Zertifikat geändert</source>
        <translation>Warning: certificate changed</translation>
    </message>
    <message>
        <location filename="../net/TlsText.cpp"/>
        <source>Zertifikat nicht vertrauenswürdig</source>
        <translation>Certificate not trusted</translation>
    </message>
    <message>
        <location filename="../net/TlsText.cpp"/>
        <source>WARNUNG: Der Server %1 zeigt ein anderes Zertifikat als das, dem Sie für ihn vertraut haben.&#xd;
Die Verbindung wurde nicht hergestellt. Jemand könnte sich als der Server ausgeben und Passwort und Links mitlesen – oder der Betreiber hat das Zertifikat erneuert.&#xd;
&#xd;
Bisher vertraut (SHA-256):&#xd;
%2&#xd;
&#xd;
Das neue Zertifikat:&#xd;
%3%4&#xd;
&#xd;
Vertrauen Sie dem neuen Zertifikat nur, wenn der Betreiber des Servers den Wechsel und den Fingerabdruck bestätigt hat. Es ersetzt dann das bisherige.&#xd;
&#xd;
Dem neuen Zertifikat für %1 vertrauen und verbinden? „Nein“ bricht die Verbindung ab.</source>
        <translation>WARNING: The server %1 shows another certificate than the one you trusted for it.&#xd;
The connection was not made. Someone could pose as the server and read the password and the links – or the operator has renewed the certificate.&#xd;
&#xd;
Trusted so far (SHA-256):&#xd;
%2&#xd;
&#xd;
The new certificate:&#xd;
%3%4&#xd;
&#xd;
Trust the new certificate only when the server&apos;s operator has confirmed the change and the fingerprint. It then replaces the one before.&#xd;
&#xd;
Trust the new certificate for %1 and connect? “No” stops the connection.</translation>
    </message>
    <message>
        <location filename="../net/TlsText.cpp"/>
        <source>Das Zertifikat des Servers %1 lässt sich nicht prüfen:&#xd;
%2&#xd;
%3&#xd;
&#xd;
Vertrauen Sie ihm nur, wenn Sie den Fingerabdruck mit dem des Servers verglichen haben (beim Betreiber erfragt, oder am Server mit openssl angezeigt). Es wird dann für Sie für %1 gespeichert und beim nächsten Verbinden ohne Nachfrage angenommen.&#xd;
&#xd;
Diesem Zertifikat vertrauen und verbinden? „Nein“ bricht die Verbindung ab.</source>
        <translation>The certificate of the server %1 cannot be checked:&#xd;
%2&#xd;
%3&#xd;
&#xd;
Trust it only when you have compared the fingerprint with the server&apos;s (asked of the operator, or shown on the server with openssl). It is then kept for you for %1 and taken without a question at the next connect.&#xd;
&#xd;
Trust this certificate and connect? “No” stops the connection.</translation>
    </message>
    <message>
        <location filename="../net/TlsText.cpp"/>
        <source>Es konnte keine verschlüsselte Verbindung (TLS) hergestellt werden: Der Server %1 antwortet an Port %2 unverschlüsselt.&#xd;
Der Server spricht dort kein TLS. Setzen Sie einen TLS-Zugang wie stunnel vor den Server, oder schalten Sie %3 aus (dann gehen Passwort und Links unverschlüsselt über das Netz).</source>
        <translation>No encrypted connection (TLS) could be made: the server %1 answers on port %2 unencrypted.&#xd;
The server speaks no TLS there. Put a TLS front end such as stunnel before the server, or switch %3 off (then the password and the links travel the network unencrypted).</translation>
    </message>
    <message>
        <location filename="../net/TlsText.cpp"/>
        <source>Es konnte keine verschlüsselte Verbindung (TLS) hergestellt werden: Der Server %1 hat die Verbindung an Port %2 während des TLS-Aufbaus beendet.</source>
        <translation>No encrypted connection (TLS) could be made: the server %1 ended the connection on port %2 during the TLS handshake.</translation>
    </message>
    <message>
        <location filename="../net/TlsText.cpp"/>
        <source>Zeitüberschreitung: Der Server %1 hat die Verbindung an Port %2 angenommen, den TLS-Aufbau aber nicht rechtzeitig beantwortet.</source>
        <translation>Timeout: the server %1 took the connection on port %2 but did not answer the TLS handshake in time.</translation>
    </message>
    <message>
        <location filename="../net/TlsText.cpp"/>
        <source>Es konnte keine verschlüsselte Verbindung (TLS) zum Server %1 an Port %2 hergestellt werden.&#xd;
Grund: %3&#xd;
Der Client verlangt TLS 1.2 oder neuer.</source>
        <translation>No encrypted connection (TLS) to the server %1 on port %2 could be made.&#xd;
Reason: %3&#xd;
The client asks for TLS 1.2 or newer.</translation>
    </message>
    <message>
        <location filename="../net/TlsText.cpp"/>
        <source>unbekannt</source>
        <translation>unknown</translation>
    </message>
    <message>
        <location filename="../net/TlsText.cpp"/>
        <source>Der Server %1 antwortet an Port %2 verschlüsselt (TLS), die Verbindung ist aber unverschlüsselt.&#xd;
Schalten Sie %3 ein und verbinden Sie erneut. (Die Anmeldung ist dabei unverschlüsselt gesendet worden.)</source>
        <translation>The server %1 answers on port %2 encrypted (TLS), but the connection is unencrypted.&#xd;
Switch %3 on and connect again. (The login was sent unencrypted on the way.)</translation>
    </message>
    <message>
        <location filename="../net/TlsText.cpp"/>
        <source>Der Server hat die verschlüsselte Verbindung beendet, ohne auf die Anmeldung zu antworten.&#xd;
Steht ein TLS-Zugang (etwa stunnel) vor dem Server, ist vielleicht der Server dahinter nicht erreichbar.</source>
        <translation>The server ended the encrypted connection without answering the login.&#xd;
When a TLS front end (such as stunnel) stands before the server, the server behind it may not be reachable.</translation>
    </message>
    <message>
        <location filename="../net/TlsText.cpp"/>
        <source>Der Server hat die Verbindung beendet, ohne auf die Anmeldung zu antworten.&#xd;
Spricht der Server TLS (etwa hinter stunnel), schalten Sie %1 ein.</source>
        <translation>The server ended the connection without answering the login.&#xd;
When the server speaks TLS (behind stunnel, say), switch %1 on.</translation>
    </message>
    <message>
        <location filename="../model/PasswordStore.cpp"/>
        <source>kein Passwortspeicher</source>
        <translation>no password store</translation>
    </message>
    <message>
        <location filename="../res/AboutDialog.dlg"/>
        <source>Info über Kavex Client</source>
        <translation>About Kavex Client</translation>
    </message>
    <message>
        <location filename="../res/AboutDialog.dlg"/>
        <source>Kavex Client Version 2.0</source>
        <translation>Kavex Client Version 2.0</translation>
    </message>
    <message>
        <location filename="../res/AboutDialog.dlg"/>
        <source>Ein Client für den Kavex-Server</source>
        <translation>A client for the Kavex server</translation>
    </message>
    <message>
        <location filename="../res/AboutDialog.dlg"/>
        <location filename="../res/DownloadOptionsDialog.dlg"/>
        <location filename="../res/ExportDialog.dlg"/>
        <location filename="../res/LgetDialog.dlg"/>
        <location filename="../res/PasswordDialog.dlg"/>
        <location filename="../res/ProgramPathsDialog.dlg"/>
        <location filename="../res/ServerSettingsDialog.dlg"/>
        <location filename="../res/StoreDialog.dlg"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../res/CommandWindow.dlg"/>
        <source>Command - Window</source>
        <translation>Command - Window</translation>
    </message>
    <message>
        <location filename="../res/CommandWindow.dlg"/>
        <source>Outgoing:</source>
        <translation>Outgoing:</translation>
    </message>
    <message>
        <location filename="../res/CommandWindow.dlg"/>
        <source>Input:</source>
        <translation>Input:</translation>
    </message>
    <message>
        <location filename="../res/CommandWindow.dlg"/>
        <source>Incoming</source>
        <translation>Incoming</translation>
    </message>
    <message>
        <location filename="../res/CommandWindow.dlg"/>
        <location filename="../res/MainMenu.menu"/>
        <source>Befehle</source>
        <translation>Commands</translation>
    </message>
    <message>
        <location filename="../res/CommandWindow.dlg"/>
        <source>&amp;Get</source>
        <translation>&amp;Get</translation>
    </message>
    <message>
        <location filename="../res/CommandWindow.dlg"/>
        <source>&amp;Send</source>
        <translation>&amp;Send</translation>
    </message>
    <message>
        <location filename="../res/DownloadOptionsDialog.dlg"/>
        <source>Download - Optionen</source>
        <translation>Download - Options</translation>
    </message>
    <message>
        <location filename="../res/DownloadOptionsDialog.dlg"/>
        <location filename="../res/LgetDialog.dlg"/>
        <source>Verzeichnis:</source>
        <translation>Folder:</translation>
    </message>
    <message>
        <location filename="../res/DownloadOptionsDialog.dlg"/>
        <source>Versuche:</source>
        <translation>Tries:</translation>
    </message>
    <message>
        <location filename="../res/DownloadOptionsDialog.dlg"/>
        <source># Downloads:</source>
        <translation># Downloads:</translation>
    </message>
    <message>
        <location filename="../res/DownloadOptionsDialog.dlg"/>
        <location filename="../res/LgetDialog.dlg"/>
        <source>Priorität:</source>
        <translation>Priority:</translation>
    </message>
    <message>
        <location filename="../res/DownloadOptionsDialog.dlg"/>
        <location filename="../res/ExportDialog.dlg"/>
        <location filename="../res/LgetDialog.dlg"/>
        <location filename="../res/PasswordDialog.dlg"/>
        <location filename="../res/ProgramPathsDialog.dlg"/>
        <location filename="../res/ServerSettingsDialog.dlg"/>
        <location filename="../res/StoreDialog.dlg"/>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../res/ExportDialog.dlg"/>
        <source>Welche Links ?</source>
        <translation>Which links?</translation>
    </message>
    <message>
        <location filename="../res/ExportDialog.dlg"/>
        <source>alle</source>
        <translation>all</translation>
    </message>
    <message>
        <location filename="../res/ExportDialog.dlg"/>
        <source>lokale</source>
        <translation>local</translation>
    </message>
    <message>
        <location filename="../res/ExportDialog.dlg"/>
        <source>Fehlerbehaftete</source>
        <translation>with errors</translation>
    </message>
    <message>
        <location filename="../res/ExportDialog.dlg"/>
        <source>Welches Format ?</source>
        <translation>Which format?</translation>
    </message>
    <message>
        <location filename="../res/ExportDialog.dlg"/>
        <location filename="../res/MainMenu.menu"/>
        <source>Link - File</source>
        <translation>Link - File</translation>
    </message>
    <message>
        <location filename="../res/ExportDialog.dlg"/>
        <source>HTML - File</source>
        <translation>HTML - File</translation>
    </message>
    <message>
        <location filename="../res/LgetDialog.dlg"/>
        <source>LGET</source>
        <translation>LGET</translation>
    </message>
    <message>
        <location filename="../res/LgetDialog.dlg"/>
        <source>URL:</source>
        <translation>URL:</translation>
    </message>
    <message>
        <location filename="../res/LgetDialog.dlg"/>
        <source>Dateitypen:</source>
        <translation>File types:</translation>
    </message>
    <message>
        <location filename="../res/LgetDialog.dlg"/>
        <source>Tiefe:</source>
        <translation>Depth:</translation>
    </message>
    <message>
        <location filename="../res/LgetDialog.dlg"/>
        <source>Verusche:</source>
        <translation>Tries:</translation>
    </message>
    <message>
        <location filename="../res/ListMenu.menu"/>
        <source>Choose</source>
        <translation>Choose</translation>
    </message>
    <message>
        <location filename="../res/ListMenu.menu"/>
        <location filename="../res/MainDialog.dlg"/>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <location filename="../res/ListMenu.menu"/>
        <source>Reget</source>
        <translation>Reget</translation>
    </message>
    <message>
        <location filename="../res/ListMenu.menu"/>
        <source>Aus Liste entfernen</source>
        <translation>Remove from list</translation>
    </message>
    <message>
        <location filename="../res/ListMenu.menu"/>
        <source>Copy Url to Clipboard</source>
        <translation>Copy URL to Clipboard</translation>
    </message>
    <message>
        <location filename="../res/MainDialog.dlg"/>
        <source>Kavex Client</source>
        <translation>Kavex Client</translation>
    </message>
    <message>
        <location filename="../res/MainDialog.dlg"/>
        <source>Kontroll-Leiste</source>
        <translation>Control bar</translation>
    </message>
    <message>
        <location filename="../res/MainDialog.dlg"/>
        <source>Zwischenablage</source>
        <translation>Clipboard</translation>
    </message>
    <message>
        <location filename="../res/MainDialog.dlg"/>
        <source>Debug</source>
        <translation>Debug</translation>
    </message>
    <message>
        <location filename="../res/MainDialog.dlg"/>
        <source>reset Liste </source>
        <translation>Reset list</translation>
    </message>
    <message>
        <location filename="../res/MainDialog.dlg"/>
        <source>Auto-Update</source>
        <translation>Auto-Update</translation>
    </message>
    <message>
        <location filename="../res/MainDialog.dlg"/>
        <source>&amp;Filter:</source>
        <translation>&amp;Filter:</translation>
    </message>
    <message>
        <location filename="../res/MainDialog.dlg"/>
        <source>S&amp;tatus:</source>
        <translation>S&amp;tatus:</translation>
    </message>
    <message>
        <location filename="../res/MainMenu.menu"/>
        <source>Datei</source>
        <translation>File</translation>
    </message>
    <message>
        <location filename="../res/MainMenu.menu"/>
        <source>Ordner öffnen ...</source>
        <translation>Open folder ...</translation>
    </message>
    <message>
        <location filename="../res/MainMenu.menu"/>
        <source>Html - Dokoment</source>
        <translation>HTML - Document</translation>
    </message>
    <message>
        <location filename="../res/MainMenu.menu"/>
        <source>Fertige entfernen</source>
        <translation>Remove finished</translation>
    </message>
    <message>
        <location filename="../res/MainMenu.menu"/>
        <source>Optionen</source>
        <translation>Options</translation>
    </message>
    <message>
        <location filename="../res/MainMenu.menu"/>
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message>
        <location filename="../res/MainMenu.menu"/>
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message>
        <location filename="../res/MainMenu.menu"/>
        <source>Pwd ändern</source>
        <translation>Change Pwd</translation>
    </message>
    <message>
        <location filename="../res/MainMenu.menu"/>
        <source>Programme</source>
        <translation>Programs</translation>
    </message>
    <message>
        <location filename="../res/MainMenu.menu"/>
        <source>Symbol im Infobereich</source>
        <translation>Icon in the notification area</translation>
    </message>
    <message>
        <location filename="../res/MainMenu.menu"/>
        <source>Sprache</source>
        <translation>Language</translation>
    </message>
    <message>
        <location filename="../res/MainMenu.menu"/>
        <source>Automatisch</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <location filename="../res/MainMenu.menu"/>
        <source>Deutsch</source>
        <translation>Deutsch</translation>
    </message>
    <message>
        <location filename="../res/MainMenu.menu"/>
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message>
        <location filename="../res/MainMenu.menu"/>
        <source>Disconnect</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <location filename="../res/MainMenu.menu"/>
        <source>Server Version</source>
        <translation>Server Version</translation>
    </message>
    <message>
        <location filename="../res/MainMenu.menu"/>
        <source>SysInfo</source>
        <translation>SysInfo</translation>
    </message>
    <message>
        <location filename="../res/MainMenu.menu"/>
        <source>CMD</source>
        <translation>CMD</translation>
    </message>
    <message>
        <location filename="../res/MainMenu.menu"/>
        <source>LGet</source>
        <translation>LGet</translation>
    </message>
    <message>
        <location filename="../res/MainMenu.menu"/>
        <location filename="../res/StoreDialog.dlg"/>
        <source>Store</source>
        <translation>Store</translation>
    </message>
    <message>
        <location filename="../res/MainMenu.menu"/>
        <source>Ftp</source>
        <translation>Ftp</translation>
    </message>
    <message>
        <location filename="../res/MainMenu.menu"/>
        <source>Telnet</source>
        <translation>Telnet</translation>
    </message>
    <message>
        <location filename="../res/MainMenu.menu"/>
        <source>Über</source>
        <translation>About</translation>
    </message>
    <message>
        <location filename="../res/PasswordDialog.dlg"/>
        <source>Passwort Ändern</source>
        <translation>Change Password</translation>
    </message>
    <message>
        <location filename="../res/PasswordDialog.dlg"/>
        <source>neues Passwort:</source>
        <translation>new password:</translation>
    </message>
    <message>
        <location filename="../res/PasswordDialog.dlg"/>
        <source>wiederholen:</source>
        <translation>repeat:</translation>
    </message>
    <message>
        <location filename="../res/ProgramPathsDialog.dlg"/>
        <source>Programmpfade</source>
        <translation>Program Paths</translation>
    </message>
    <message>
        <location filename="../res/ProgramPathsDialog.dlg"/>
        <source>FTP - Programm:</source>
        <translation>FTP - Program:</translation>
    </message>
    <message>
        <location filename="../res/ProgramPathsDialog.dlg"/>
        <source>..</source>
        <translation>..</translation>
    </message>
    <message>
        <location filename="../res/ProgramPathsDialog.dlg"/>
        <source>Telnet - Programm:</source>
        <translation>Telnet - Program:</translation>
    </message>
    <message>
        <location filename="../res/ServerSettingsDialog.dlg"/>
        <source>Server - Einstellungen</source>
        <translation>Server - Settings</translation>
    </message>
    <message>
        <location filename="../res/ServerSettingsDialog.dlg"/>
        <source>Server:</source>
        <translation>Server:</translation>
    </message>
    <message>
        <location filename="../res/ServerSettingsDialog.dlg"/>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <location filename="../res/ServerSettingsDialog.dlg"/>
        <source>User:</source>
        <translation>User:</translation>
    </message>
    <message>
        <location filename="../res/ServerSettingsDialog.dlg"/>
        <source>Passwort:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <location filename="../res/ServerSettingsDialog.dlg"/>
        <source>Verschlüsselt (TLS)</source>
        <translation>Encrypted (TLS)</translation>
    </message>
    <message>
        <location filename="../res/ServerSettingsDialog.dlg"/>
        <source>TLS gilt für die direkte Verbindung zum Server; über den Proxy geht alles wie bisher unverschlüsselt.</source>
        <translation>TLS applies to the direct connection to the server; through the proxy everything goes unencrypted as before.</translation>
    </message>
    <message>
        <location filename="../res/ServerSettingsDialog.dlg"/>
        <source>Verbindung halten</source>
        <translation>Keep connection</translation>
    </message>
    <message>
        <location filename="../res/StoreDialog.dlg"/>
        <source>Filename:</source>
        <translation>File name:</translation>
    </message>
    <message>
        <location filename="../res/StoreDialog.dlg"/>
        <source>Code - Info:</source>
        <translation>Code - Info:</translation>
    </message>
    <message>
        <location filename="../res/Strings.str"/>
        <source>Inf&amp;o über Kavex Client...</source>
        <translation>&amp;About Kavex Client...</translation>
    </message>
</context>
</TS>
