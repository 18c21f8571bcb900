<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>Version %1.%2.%3</source>
        <translation>Version %1.%2.%3</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>By</source>
        <translation>Von</translation>
    </message>
</context>
<context>
    <name>AppActions</name>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <source>Clos&amp;e All</source>
        <translation>A&amp;lle schließen</translation>
    </message>
    <message>
        <source>Save Al&amp;l</source>
        <translation>&amp;Alle speichern</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Recent File</source>
        <translation>Zuletzt geöffnete Datei</translation>
    </message>
    <message>
        <source>&amp;Toolbar</source>
        <translation>&amp;Werkzeugleiste</translation>
    </message>
    <message>
        <source>Status &amp;Bar</source>
        <translation>&amp;Statusleiste</translation>
    </message>
    <message>
        <source>Clip Grab &amp;Enabled</source>
        <translation>&amp;Zwischenablage-Übernahme an</translation>
    </message>
    <message>
        <source>&amp;Clear Clipboard</source>
        <translation>Zwischenablage &amp;leeren</translation>
    </message>
    <message>
        <source>Set &amp;Font</source>
        <translation>Schriftart &amp;festlegen</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Cascade</source>
        <translation>&amp;Überlappend</translation>
    </message>
    <message>
        <source>Tile &amp;Horizontal</source>
        <translation>&amp;Untereinander</translation>
    </message>
    <message>
        <source>Tile &amp;Vertical</source>
        <translation>&amp;Nebeneinander</translation>
    </message>
    <message>
        <source>&amp;Arrange Icons</source>
        <translation>&amp;Symbole anordnen</translation>
    </message>
    <message>
        <source>&amp;Contents</source>
        <translation>&amp;Inhalt</translation>
    </message>
    <message>
        <source>&amp;Index</source>
        <translation>In&amp;dex</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;Über Jotwell</translation>
    </message>
    <message>
        <source>&amp;Show Jotwell</source>
        <translation>Jotwell &amp;anzeigen</translation>
    </message>
    <message>
        <source>&amp;Enable Clip Grab</source>
        <translation>&amp;Zwischenablage-Übernahme einschalten</translation>
    </message>
    <message>
        <source>New File</source>
        <translation>Neue Datei</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>Save File</source>
        <translation>Datei speichern</translation>
    </message>
    <message>
        <source>Print Current Document</source>
        <translation>Aktuelles Dokument drucken</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Fenster</translation>
    </message>
    <message>
        <source>&amp;Systray</source>
        <translation>&amp;Infobereich</translation>
    </message>
</context>
<context>
    <name>AppInfo</name>
    <message>
        <source>Multiple document notepad that includes clipboard grabbing.</source>
        <translation>Notizblock für mehrere Dokumente, der kopierten Text aus der Zwischenablage übernimmt.</translation>
    </message>
</context>
<context>
    <name>ClipGrabber</name>
    <message>
        <source>Maximum number of files open</source>
        <translation>Höchstzahl geöffneter Dateien erreicht</translation>
    </message>
    <message>
        <source>The copied text could not be pasted.</source>
        <translation>Der kopierte Text konnte nicht eingefügt werden.</translation>
    </message>
</context>
<context>
    <name>DocumentJournal</name>
    <message>
        <source>the folder cannot be made.</source>
        <translation>der Ordner kann nicht angelegt werden.</translation>
    </message>
</context>
<context>
    <name>DocumentLoader</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Pasting %L1 characters</source>
        <translation>%L1 Zeichen werden eingefügt</translation>
    </message>
    <message>
        <source>Opening %1</source>
        <translation>%1 wird geöffnet</translation>
    </message>
</context>
<context>
    <name>DocumentManager</name>
    <message>
        <source>Unsaved text cannot be kept safe in %1: %2</source>
        <translation>Ungespeicherter Text kann in %1 nicht gesichert werden: %2</translation>
    </message>
    <message>
        <source>Maximum number of files open!</source>
        <translation>Höchstzahl geöffneter Dateien erreicht!</translation>
    </message>
    <message>
        <source>Untitled.txt</source>
        <translation>Unbenannt.txt</translation>
    </message>
    <message>
        <source>Cannot open %1</source>
        <translation>%1 kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>%1 is already open!</source>
        <translation>%1 ist bereits geöffnet!</translation>
    </message>
</context>
<context>
    <name>DocumentReader</name>
    <message>
        <source>The file is too large to open.</source>
        <translation>Die Datei ist zu groß, um sie zu öffnen.</translation>
    </message>
    <message>
        <source>The file cannot be read.</source>
        <translation>Die Datei kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The text is too large.</source>
        <translation>Der Text ist zu groß.</translation>
    </message>
</context>
<context>
    <name>DocumentWindow</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Drucken</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <source>De&amp;lete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>Alles &amp;markieren</translation>
    </message>
    <message>
        <source>&amp;Insert</source>
        <translation>E&amp;infügen</translation>
    </message>
    <message>
        <source>Date/&amp;Time</source>
        <translation>Datum/&amp;Uhrzeit</translation>
    </message>
    <message>
        <source>&amp;Insert File</source>
        <translation>&amp;Datei einfügen</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <source>&amp;Find</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <source>Find &amp;Next</source>
        <translation>&amp;Weitersuchen</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>&amp;Ersetzen</translation>
    </message>
    <message>
        <source>&amp;Popup</source>
        <translation>&amp;Kontextmenü</translation>
    </message>
    <message>
        <source>Untitled.txt</source>
        <translation>Unbenannt.txt</translation>
    </message>
    <message>
        <source>Save the changes to %1 ?</source>
        <translation>Änderungen an %1 speichern?</translation>
    </message>
    <message>
        <source>untitled.txt</source>
        <translation>unbenannt.txt</translation>
    </message>
    <message>
        <source>Cannot find &quot;%1&quot;</source>
        <translation>„%1“ wurde nicht gefunden.</translation>
    </message>
</context>
<context>
    <name>FileDialogs</name>
    <message>
        <source>Text Files (*.txt)</source>
        <translation>Textdateien (*.txt)</translation>
    </message>
    <message>
        <source>Open Text File</source>
        <translation>Textdatei öffnen</translation>
    </message>
    <message>
        <source>Save Text File</source>
        <translation>Textdatei speichern</translation>
    </message>
    <message>
        <source>%1 is already open.</source>
        <translation>%1 ist bereits geöffnet.</translation>
    </message>
    <message>
        <source>%1 already exists.</source>
        <translation>%1 ist bereits vorhanden.</translation>
    </message>
    <message>
        <source>Overwrite file?</source>
        <translation>Datei überschreiben?</translation>
    </message>
    <message>
        <source>Insert Text File</source>
        <translation>Textdatei einfügen</translation>
    </message>
</context>
<context>
    <name>FilePaths</name>
    <message>
        <source>Untitled:%1</source>
        <translation>Unbenannt:%1</translation>
    </message>
</context>
<context>
    <name>FileSaver</name>
    <message>
        <source>%1 is not a regular file.</source>
        <translation>%1 ist keine reguläre Datei.</translation>
    </message>
    <message>
        <source>The backup %1 could not be written, so the file was left as it was: %2</source>
        <translation>Die Sicherungskopie %1 konnte nicht geschrieben werden, daher blieb die Datei unverändert: %2</translation>
    </message>
</context>
<context>
    <name>FindDialog</name>
    <message>
        <source>Find Text</source>
        <translation>Text suchen</translation>
    </message>
</context>
<context>
    <name>FindReplaceDialog</name>
    <message>
        <source>Find and Replace Completed</source>
        <translation>Suchen und Ersetzen abgeschlossen</translation>
    </message>
    <message>
        <source>Find &amp; Replace Text</source>
        <translation>Text suchen und ersetzen</translation>
    </message>
    <message>
        <source>Replace &amp;With:</source>
        <translation>Ersetzen &amp;durch:</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>&amp;Ersetzen</translation>
    </message>
    <message>
        <source>Replace &amp;All</source>
        <translation>&amp;Alle ersetzen</translation>
    </message>
</context>
<context>
    <name>HandOff</name>
    <message>
        <source>it does not exist</source>
        <translation>nicht vorhanden</translation>
    </message>
    <message>
        <source>it is not a folder</source>
        <translation>kein Ordner</translation>
    </message>
    <message>
        <source>it belongs to another user</source>
        <translation>gehört einem anderen Benutzer</translation>
    </message>
    <message>
        <source>other users may write in it</source>
        <translation>andere Benutzer dürfen darin schreiben</translation>
    </message>
    <message>
        <source>No hand-over socket in %1: %2.</source>
        <translation>Kein Übergabe-Socket in %1: %2.</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>&amp;Look for:</source>
        <translation>Suchen &amp;nach:</translation>
    </message>
    <message>
        <source>&amp;Contents</source>
        <translation>&amp;Inhalt</translation>
    </message>
    <message>
        <source>&amp;Index</source>
        <translation>In&amp;dex</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>&amp;Suche</translation>
    </message>
    <message>
        <source>Navigation</source>
        <translation>Navigation</translation>
    </message>
    <message>
        <source>&amp;Back</source>
        <translation>&amp;Zurück</translation>
    </message>
    <message>
        <source>&amp;Forward</source>
        <translation>&amp;Vorwärts</translation>
    </message>
    <message>
        <source>&amp;Home</source>
        <translation>S&amp;tartseite</translation>
    </message>
    <message>
        <source>%1 Help - %2</source>
        <translation>%1-Hilfe - %2</translation>
    </message>
    <message>
        <source>The help files could not be found.</source>
        <translation>Die Hilfedateien wurden nicht gefunden.</translation>
    </message>
    <message>
        <source>Topics</source>
        <translation>Themen</translation>
    </message>
    <message>
        <source>Search Results</source>
        <translation>Suchergebnisse</translation>
    </message>
    <message>
        <source>First Results Page</source>
        <translation>Erste Ergebnisseite</translation>
    </message>
    <message>
        <source>Previous Results Page</source>
        <translation>Vorige Ergebnisseite</translation>
    </message>
    <message>
        <source>Next Results Page</source>
        <translation>Nächste Ergebnisseite</translation>
    </message>
    <message>
        <source>Last Results Page</source>
        <translation>Letzte Ergebnisseite</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Toolbar</source>
        <translation>Werkzeugleiste</translation>
    </message>
    <message>
        <source>%1 runs without it: it cannot tell whether another copy is running.</source>
        <translation>%1 läuft ohne sie weiter, kann aber nicht erkennen, ob bereits eine andere Instanz läuft.</translation>
    </message>
    <message>
        <source>Maximum number of files open!</source>
        <translation>Höchstzahl geöffneter Dateien erreicht!</translation>
    </message>
    <message>
        <source>Untitled.txt</source>
        <translation>Unbenannt.txt</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Paste Current Document</source>
        <translation>In aktuelles Dokument</translation>
    </message>
    <message>
        <source>Paste New Document</source>
        <translation>In neues Dokument</translation>
    </message>
    <message>
        <source>Clip Grab &amp;Disabled</source>
        <translation>&amp;Zwischenablage-Übernahme aus</translation>
    </message>
    <message>
        <source>Clip Grab &amp;Enabled</source>
        <translation>&amp;Zwischenablage-Übernahme an</translation>
    </message>
    <message>
        <source>&amp;Enable Clip Grab</source>
        <translation>&amp;Zwischenablage-Übernahme einschalten</translation>
    </message>
    <message>
        <source>&amp;Disable Clip Grab</source>
        <translation>&amp;Zwischenablage-Übernahme ausschalten</translation>
    </message>
    <message>
        <source>Clipboard Grab Mode: %1</source>
        <translation>Übernahme: %1</translation>
    </message>
    <message>
        <source>Number Open Files: %1</source>
        <translation>Offene Dateien: %1</translation>
    </message>
    <message>
        <source>Unsaved</source>
        <translation>Ungespeichert</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>Gespeichert</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <source>%1 already running!</source>
        <translation>%1 läuft bereits!</translation>
    </message>
    <message>
        <source>Maximum number of files open</source>
        <translation>Höchstzahl geöffneter Dateien erreicht</translation>
    </message>
    <message>
        <source>%1 not found!</source>
        <translation>%1 wurde nicht gefunden!</translation>
    </message>
    <message>
        <source>%1 is already open.</source>
        <translation>%1 ist bereits geöffnet.</translation>
    </message>
    <message>
        <source>Are you sure?</source>
        <translation>Zwischenablage wirklich leeren?</translation>
    </message>
</context>
<context>
    <name>RecoveryCopies</name>
    <message>
        <source>The folder for recovery copies cannot be made.</source>
        <translation>Der Ordner für Wiederherstellungskopien kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>The copy could not be made.</source>
        <translation>Die Kopie konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>The copy could not be written.</source>
        <translation>Die Kopie konnte nicht geschrieben werden.</translation>
    </message>
</context>
<context>
    <name>RecoveryOffer</name>
    <message>
        <source>%1 (as it was before a save that did not finish)</source>
        <translation>%1 (Stand vor einem nicht abgeschlossenen Speichern)</translation>
    </message>
    <message>
        <source>Jotwell stopped without saving 1 document:</source>
        <translation>Jotwell wurde beendet, ohne 1 Dokument zu speichern:</translation>
    </message>
    <message>
        <source>Jotwell stopped without saving %1 documents:</source>
        <translation>Jotwell wurde beendet, ohne %1 Dokumente zu speichern:</translation>
    </message>
    <message>
        <source>Restore it?</source>
        <translation>Wiederherstellen?</translation>
    </message>
    <message>
        <source>Restore them?</source>
        <translation>Alle wiederherstellen?</translation>
    </message>
    <message>
        <source>Maximum number of files open! %1 of the documents are kept for the next start.</source>
        <translation>Höchstzahl geöffneter Dateien erreicht! %1 der Dokumente werden für den nächsten Start aufbewahrt.</translation>
    </message>
</context>
<context>
    <name>SearchDialog</name>
    <message>
        <source>Text to Find</source>
        <translation>Zu suchender Text</translation>
    </message>
    <message>
        <source>Return to Notepad</source>
        <translation>Zurück zum Notizblock</translation>
    </message>
    <message>
        <source>&amp;Find What:</source>
        <translation>&amp;Suchen nach:</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Richtung</translation>
    </message>
    <message>
        <source>&amp;Up</source>
        <translation>A&amp;ufwärts</translation>
    </message>
    <message>
        <source>Search to Beginning of Document</source>
        <translation>Bis zum Anfang des Dokuments suchen</translation>
    </message>
    <message>
        <source>&amp;Down</source>
        <translation>A&amp;bwärts</translation>
    </message>
    <message>
        <source>Search to End of Document</source>
        <translation>Bis zum Ende des Dokuments suchen</translation>
    </message>
    <message>
        <source>Match &amp;Case</source>
        <translation>Groß-/&amp;Kleinschreibung beachten</translation>
    </message>
    <message>
        <source>Case Sensitivity</source>
        <translation>Groß-/Kleinschreibung</translation>
    </message>
    <message>
        <source>Whole &amp;Word</source>
        <translation>Nur &amp;ganzes Wort</translation>
    </message>
    <message>
        <source>Find &amp;Next</source>
        <translation>&amp;Weitersuchen</translation>
    </message>
    <message>
        <source>Start Search</source>
        <translation>Suche starten</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Cannot find &quot;%1&quot;</source>
        <translation>„%1“ wurde nicht gefunden.</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Jotwell Settings</source>
        <translation>Jotwell-Einstellungen</translation>
    </message>
    <message>
        <source>File &amp; Program Settings</source>
        <translation>Datei- und Programmeinstellungen</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <source>Change file open settings</source>
        <translation>Einstellungen zum Öffnen von Dateien ändern</translation>
    </message>
    <message>
        <source>Set open file settings</source>
        <translation>Einstellungen zum Öffnen von Dateien festlegen</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Change file save settings</source>
        <translation>Einstellungen zum Speichern von Dateien ändern</translation>
    </message>
    <message>
        <source>Set save file settings</source>
        <translation>Einstellungen zum Speichern von Dateien festlegen</translation>
    </message>
    <message>
        <source>&amp;Backup</source>
        <translation>Sicherungs&amp;kopie</translation>
    </message>
    <message>
        <source>Change file backup settings</source>
        <translation>Einstellungen für Sicherungskopien ändern</translation>
    </message>
    <message>
        <source>Set backup file settings</source>
        <translation>Einstellungen für Sicherungskopien festlegen</translation>
    </message>
    <message>
        <source>&amp;Clipboard</source>
        <translation>&amp;Zwischenablage</translation>
    </message>
    <message>
        <source>Change clipboard settings</source>
        <translation>Einstellungen für die Zwischenablage ändern</translation>
    </message>
    <message>
        <source>Set clipboard settings</source>
        <translation>Einstellungen für die Zwischenablage festlegen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Apply all changes to settings and close this window</source>
        <translation>Alle Änderungen an den Einstellungen übernehmen und dieses Fenster schließen</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>Apply all changes to settings</source>
        <translation>Alle Änderungen an den Einstellungen übernehmen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Cancel any changes not applied to settings and close this window</source>
        <translation>Nicht übernommene Änderungen verwerfen und dieses Fenster schließen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Show help for this window</source>
        <translation>Hilfe zu diesem Fenster anzeigen</translation>
    </message>
    <message>
        <source>Set file name for new files?</source>
        <translation>Dateinamen für neue Dateien festlegen?</translation>
    </message>
    <message>
        <source>To ask for a filename for new files</source>
        <translation>Für neue Dateien nach einem Dateinamen fragen</translation>
    </message>
    <message>
        <source>Maximum file windows (1-16) :</source>
        <translation>Höchstzahl der Dateifenster (1-16):</translation>
    </message>
    <message>
        <source>Open file limit</source>
        <translation>Grenze für geöffnete Dateien</translation>
    </message>
    <message>
        <source>Maximum number of file windows (1-16)</source>
        <translation>Höchstzahl der Dateifenster (1-16)</translation>
    </message>
    <message>
        <source>Automatically save after Clip Grab?</source>
        <translation>Nach Übernahme aus der Zwischenablage automatisch speichern?</translation>
    </message>
    <message>
        <source>Automatically close files on save</source>
        <translation>Dateien beim Speichern automatisch schließen</translation>
    </message>
    <message>
        <source>Default Save Directory:</source>
        <translation>Standardordner zum Speichern:</translation>
    </message>
    <message>
        <source>Choose the default save directory</source>
        <translation>Standardordner zum Speichern wählen</translation>
    </message>
    <message>
        <source>Default Save Directory</source>
        <translation>Standardordner zum Speichern</translation>
    </message>
    <message>
        <source>Backup File on Save</source>
        <translation>Sicherungskopie beim Speichern</translation>
    </message>
    <message>
        <source>No Backup</source>
        <translation>Keine Sicherungskopie</translation>
    </message>
    <message>
        <source>Replace file extension with .bak</source>
        <translation>Dateiendung durch .bak ersetzen</translation>
    </message>
    <message>
        <source>Append file extension with .bak</source>
        <translation>Dateiendung .bak anhängen</translation>
    </message>
    <message>
        <source>Default Backup Directory:</source>
        <translation>Standardordner für Sicherungskopien:</translation>
    </message>
    <message>
        <source>Choose the default backup directory</source>
        <translation>Standardordner für Sicherungskopien wählen</translation>
    </message>
    <message>
        <source>Default Backup Directory</source>
        <translation>Standardordner für Sicherungskopien</translation>
    </message>
    <message>
        <source>Clipboard Grab Mode</source>
        <translation>Übernahme aus der Zwischenablage</translation>
    </message>
    <message>
        <source>Don&apos;t grab clipboard</source>
        <translation>Zwischenablage nicht übernehmen</translation>
    </message>
    <message>
        <source>Grab clipboard and paste into current document</source>
        <translation>Zwischenablage übernehmen und in das aktuelle Dokument einfügen</translation>
    </message>
    <message>
        <source>Grab clipboard and paste into new document</source>
        <translation>Zwischenablage übernehmen und in ein neues Dokument einfügen</translation>
    </message>
    <message>
        <source>Bro&amp;wse...</source>
        <translation>&amp;Durchsuchen...</translation>
    </message>
    <message>
        <source>Please enter a number from 1 to 16</source>
        <translation>Bitte eine Zahl von 1 bis 16 eingeben</translation>
    </message>
    <message>
        <source>Directory not found!</source>
        <translation>Ordner nicht gefunden!</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>it does not exist</source>
        <translation>nicht vorhanden</translation>
    </message>
    <message>
        <source>it is not a folder</source>
        <translation>kein Ordner</translation>
    </message>
    <message>
        <source>the lock file cannot be written</source>
        <translation>die Sperrdatei kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>The lock file cannot be made in the runtime folder %1: %2.</source>
        <translation>Die Sperrdatei kann im Laufzeitordner %1 nicht angelegt werden: %2.</translation>
    </message>
</context>
<context>
    <name>StatusPanels</name>
    <message>
        <source>Clipboard grabbing mode</source>
        <translation>Modus der Zwischenablage-Übernahme</translation>
    </message>
    <message>
        <source>Number of open documents</source>
        <translation>Anzahl geöffneter Dokumente</translation>
    </message>
    <message>
        <source>Is current document saved</source>
        <translation>Ist das aktuelle Dokument gespeichert?</translation>
    </message>
    <message>
        <source>Numlock state</source>
        <translation>Zustand der Num-Taste</translation>
    </message>
    <message>
        <source>Capslock state</source>
        <translation>Zustand der Feststelltaste</translation>
    </message>
    <message>
        <source>Insert or Overtype mode</source>
        <translation>Einfüge- oder Überschreibmodus</translation>
    </message>
    <message>
        <source>Document size</source>
        <translation>Dokumentgröße</translation>
    </message>
    <message>
        <source>NUM</source>
        <translation>NUM</translation>
    </message>
    <message>
        <source>CAPS</source>
        <translation>FEST</translation>
    </message>
    <message>
        <source>INS</source>
        <translation>EINFG</translation>
    </message>
</context>
<context>
    <name>TextFile</name>
    <message>
        <source>The file is larger than 1 GiB, more than can be opened.</source>
        <translation>Die Datei ist größer als 1 GiB und kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>%1 is not a regular file: it is a folder.</source>
        <translation>%1 ist keine reguläre Datei, sondern ein Ordner.</translation>
    </message>
    <message>
        <source>%1 is not a regular file: it is a pipe (FIFO).</source>
        <translation>%1 ist keine reguläre Datei, sondern eine Pipe (FIFO).</translation>
    </message>
    <message>
        <source>%1 is not a regular file: it is a socket.</source>
        <translation>%1 ist keine reguläre Datei, sondern ein Socket.</translation>
    </message>
    <message>
        <source>%1 is not a regular file: it is a device.</source>
        <translation>%1 ist keine reguläre Datei, sondern ein Gerät.</translation>
    </message>
    <message>
        <source>%1 is not a regular file.</source>
        <translation>%1 ist keine reguläre Datei.</translation>
    </message>
    <message>
        <source>The file kept growing while it was read.</source>
        <translation>Die Datei ist beim Lesen immer weiter gewachsen.</translation>
    </message>
    <message>
        <source>The file is too large to open.</source>
        <translation>Die Datei ist zu groß, um sie zu öffnen.</translation>
    </message>
    <message>
        <source>Its folder takes no new file and no copy of the old content could be kept (%1), so it was left as it was.</source>
        <translation>Ihr Ordner nimmt keine neue Datei auf, und vom alten Inhalt ließ sich keine Kopie anlegen (%1), daher blieb sie unverändert.</translation>
    </message>
    <message>
        <source>The file could not be written.</source>
        <translation>Die Datei konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>The document was closed before all of it was written.</source>
        <translation>Das Dokument wurde geschlossen, bevor es vollständig geschrieben war.</translation>
    </message>
</context>
</TS>
