<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>IniFile</name>
    <message>
        <source>The setting &quot;%1&quot; of the file &quot;%2&quot; cannot hold a line break or &quot;=&quot;.</source>
        <translation>The setting &quot;%1&quot; of the file &quot;%2&quot; cannot hold a line break or &quot;=&quot;.</translation>
    </message>
    <message>
        <source>Cannot write the file &quot;%1&quot;: the line &quot;%2&quot; holds a character that Windows-1252 cannot hold.</source>
        <translation>Cannot write the file &quot;%1&quot;: the line &quot;%2&quot; holds a character that Windows-1252 cannot hold.</translation>
    </message>
</context>
<context>
    <name>QIODevice</name>
    <message>
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>TAppliCfg</name>
    <message>
        <source>the language</source>
        <translation>the language</translation>
    </message>
    <message>
        <source>the machine</source>
        <translation>the machine</translation>
    </message>
    <message>
        <source>The settings were saved in &quot;%1&quot; without %2: a name cannot hold a line break.</source>
        <translation>The settings were saved in &quot;%1&quot; without %2: a name cannot hold a line break.</translation>
    </message>
    <message>
        <source> and </source>
        <translation> and </translation>
    </message>
</context>
<context>
    <name>TCfgSerial</name>
    <message>
        <source>The file &quot;%1&quot;, line %2: &quot;%3&quot; is not a valid integer.</source>
        <translation>The file &quot;%1&quot;, line %2: &quot;%3&quot; is not a valid integer.</translation>
    </message>
    <message>
        <source>The configuration &quot;%1&quot; cannot be saved in the file &quot;%2&quot;: %3 &quot;%4&quot; holds a comma or a line break.</source>
        <translation>The configuration &quot;%1&quot; cannot be saved in the file &quot;%2&quot;: %3 &quot;%4&quot; holds a comma or a line break.</translation>
    </message>
    <message>
        <source>Cannot back up the file &quot;%1&quot; to &quot;%2&quot;: the file does not exist. Nothing was changed.</source>
        <translation>Cannot back up the file &quot;%1&quot; to &quot;%2&quot;: the file does not exist. Nothing was changed.</translation>
    </message>
    <message>
        <source>the name</source>
        <translation>the name</translation>
    </message>
    <message>
        <source>the working folder</source>
        <translation>the working folder</translation>
    </message>
    <message>
        <source>the start code</source>
        <translation>the start code</translation>
    </message>
    <message>
        <source>the end code</source>
        <translation>the end code</translation>
    </message>
    <message>
        <source>the port</source>
        <translation>the port</translation>
    </message>
    <message>
        <source>the speed</source>
        <translation>the speed</translation>
    </message>
    <message>
        <source>the data bits</source>
        <translation>the data bits</translation>
    </message>
    <message>
        <source>the stop bits</source>
        <translation>the stop bits</translation>
    </message>
    <message>
        <source>the NUL characters before</source>
        <translation>the NUL characters before</translation>
    </message>
    <message>
        <source>the NUL characters after</source>
        <translation>the NUL characters after</translation>
    </message>
    <message>
        <source>the lines to drop when sending</source>
        <translation>the lines to drop when sending</translation>
    </message>
    <message>
        <source>the lines to drop when receiving</source>
        <translation>the lines to drop when receiving</translation>
    </message>
    <message>
        <source>the transmit-request code</source>
        <translation>the transmit-request code</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; was left unchanged.</source>
        <translation>The file &quot;%1&quot; was left unchanged.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; keeps its previous content, which is also in &quot;%2&quot;.</source>
        <translation>The file &quot;%1&quot; keeps its previous content, which is also in &quot;%2&quot;.</translation>
    </message>
</context>
<context>
    <name>TDialogLocale</name>
    <message>
        <source>Folder</source>
        <translation>Folder</translation>
    </message>
</context>
<context>
    <name>TErrorReport</name>
    <message>
        <source>Out of memory.</source>
        <translation>Out of memory.</translation>
    </message>
    <message>
        <source>Unknown error.</source>
        <translation>Unknown error.</translation>
    </message>
</context>
<context>
    <name>TFAbout</name>
    <message>
        <source>About %1</source>
        <translation>About %1</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
</context>
<context>
    <name>TFConfig</name>
    <message>
        <source>Configurations</source>
        <translation>Configurations</translation>
    </message>
    <message>
        <source>New, copy, export, import or delete a configuration.</source>
        <translation>New, copy, export, import or delete a configuration.</translation>
    </message>
    <message>
        <source>Save the changes to &quot;%s&quot; in the configuration file too?
With No they last only until the program closes.</source>
        <translation>Save the changes to &quot;%s&quot; in the configuration file too?
With No they last only until the program closes.</translation>
    </message>
    <message>
        <source>Save the changes to &quot;%s&quot; in the configuration file?
With No they are dropped.</source>
        <translation>Save the changes to &quot;%s&quot; in the configuration file?
With No they are dropped.</translation>
    </message>
    <message>
        <source>Idle time (s):</source>
        <translation>Idle time (s):</translation>
    </message>
    <message>
        <source>Seconds without a character after which a receive that has begun ends as complete, for a CNC that sends no end code; 0: only the end code or Cancel ends a receive.</source>
        <translation>Seconds without a character after which a receive that has begun ends as complete, for a CNC that sends no end code; 0: only the end code or Cancel ends a receive.</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>Configuration files (*.xrs);;All files (*)</source>
        <translation>Configuration files (*.xrs);;All files (*)</translation>
    </message>
    <message>
        <source>missing</source>
        <translation>missing</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Serve this machine</source>
        <translation>Serve this machine</translation>
    </message>
    <message>
        <source>vespira serve holds the machine&apos;s line open and answers it with no one at the PC.</source>
        <translation>vespira serve holds the machine&apos;s line open and answers it with no one at the PC.</translation>
    </message>
    <message>
        <source>Store the programs that the machine punches</source>
        <translation>Store the programs that the machine punches</translation>
    </message>
    <message>
        <source>Answer requests from the control</source>
        <translation>Answer requests from the control</translation>
    </message>
    <message>
        <source>A program punched under the request number asks for a program by its comment: (O1234), (FLANGE.NC), (O1234 N500) from block N500, or (LIST).</source>
        <translation>A program punched under the request number asks for a program by its comment: (O1234), (FLANGE.NC), (O1234 N500) from block N500, or (LIST).</translation>
    </message>
    <message>
        <source>Request program number:</source>
        <translation>Request program number:</translation>
    </message>
    <message>
        <source>The program number under which the control asks for a program, 1 to 9999.</source>
        <translation>The program number under which the control asks for a program, 1 to 9999.</translation>
    </message>
    <message>
        <source>Delay before the answer (s):</source>
        <translation>Delay before the answer (s):</translation>
    </message>
    <message>
        <source>Seconds between a request and the answer, so that the operator can set the control to read; 0 to 3600.</source>
        <translation>Seconds between a request and the answer, so that the operator can set the control to read; 0 to 3600.</translation>
    </message>
    <message>
        <source>Extension of received programs:</source>
        <translation>Extension of received programs:</translation>
    </message>
    <message>
        <source>The extension, with its dot, of the files that punched programs are stored in: .NC</source>
        <translation>The extension, with its dot, of the files that punched programs are stored in: .NC</translation>
    </message>
    <message>
        <source>&quot;%s&quot; is not a valid extension.
An extension is a dot and up to 15 characters, without a further dot, a slash or a blank: .NC</source>
        <translation>&quot;%s&quot; is not a valid extension.
An extension is a dot and up to 15 characters, without a further dot, a slash or a blank: .NC</translation>
    </message>
    <message>
        <source>&quot;%s&quot; is not a valid value.
Valid values are %s to %s.</source>
        <translation>&quot;%s&quot; is not a valid value.
Valid values are %s to %s.</translation>
    </message>
    <message>
        <source>A punched program without an end code ends after the idle time on the Receiving page.</source>
        <translation>A punched program without an end code ends after the idle time on the Receiving page.</translation>
    </message>
    <message>
        <source>Also the port of %1: only one of them can use it at a time.</source>
        <translation>Also the port of %1: only one of them can use it at a time.</translation>
    </message>
    <message>
        <source>The configuration file was changed while this dialog was open (new, copied, imported, deleted or saved configurations).
Undo those changes too?
Yes: the file goes back to how it was when the dialog opened.
No: they stay.</source>
        <translation>The configuration file was changed while this dialog was open (new, copied, imported, deleted or saved configurations).
Undo those changes too?
Yes: the file goes back to how it was when the dialog opened.
No: they stay.</translation>
    </message>
    <message>
        <source>Cannot remove the file &quot;%1&quot;.</source>
        <translation>Cannot remove the file &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Save the changes to &quot;%s&quot; before showing &quot;%s&quot;?
With No they are dropped.</source>
        <translation>Save the changes to &quot;%s&quot; before showing &quot;%s&quot;?
With No they are dropped.</translation>
    </message>
    <message>
        <source>Largest program (MB):</source>
        <translation>Largest program (MB):</translation>
    </message>
    <message>
        <source>A punched program larger than this is not stored: its first part is kept apart in the subfolder Incomplete and the rest is dropped; 1 to 65536.</source>
        <translation>A punched program larger than this is not stored: its first part is kept apart in the subfolder Incomplete and the rest is dropped; 1 to 65536.</translation>
    </message>
    <message>
        <source>Most programs in a list:</source>
        <translation>Most programs in a list:</translation>
    </message>
    <message>
        <source>The answer to (LIST) names at most this many programs, and then how many it left out; 1 to 10000.</source>
        <translation>The answer to (LIST) names at most this many programs, and then how many it left out; 1 to 10000.</translation>
    </message>
    <message>
        <source>Backups kept of a program:</source>
        <translation>Backups kept of a program:</translation>
    </message>
    <message>
        <source>The dated backups in the subfolder Backup kept of each program; the oldest goes first; 1 to 1000.</source>
        <translation>The dated backups in the subfolder Backup kept of each program; the oldest goes first; 1 to 1000.</translation>
    </message>
    <message>
        <source>A punched program is stored in the machine&apos;s folder under its number (O1234 and the extension); a file of that name is first kept in the history, or as a dated backup.</source>
        <translation>A punched program is stored in the machine&apos;s folder under its number (O1234 and the extension); a file of that name is first kept in the history, or as a dated backup.</translation>
    </message>
    <message>
        <source>Keep every stored program as a version (history)</source>
        <translation>Keep every stored program as a version (history)</translation>
    </message>
    <message>
        <source>The machine&apos;s folder is kept in a git repository (made there when it lies in none): every program stored is a version, and a file replaced is kept as a version first, in place of a dated backup.</source>
        <translation>The machine&apos;s folder is kept in a git repository (made there when it lies in none): every program stored is a version, and a file replaced is kept as a version first, in place of a dated backup.</translation>
    </message>
    <message>
        <source>Share the history with:</source>
        <translation>Share the history with:</translation>
    </message>
    <message>
        <source>A shop&apos;s central git repository (ssh://, https:// or a folder), to which every new version is pushed in the background, on a branch of this computer&apos;s own; empty: none.</source>
        <translation>A shop&apos;s central git repository (ssh://, https:// or a folder), to which every new version is pushed in the background, on a branch of this computer&apos;s own; empty: none.</translation>
    </message>
    <message>
        <source>Key or token file:</source>
        <translation>Key or token file:</translation>
    </message>
    <message>
        <source>The file with the SSH private key, or with the token, that the central repository asks for; the key or token itself is never kept in the settings.</source>
        <translation>The file with the SSH private key, or with the token, that the central repository asks for; the key or token itself is never kept in the settings.</translation>
    </message>
</context>
<context>
    <name>TFHistory</name>
    <message>
        <source>History of %1</source>
        <translation>History of %1</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Machine</source>
        <translation>Machine</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Ignore blank changes</source>
        <translation>Ignore blank changes</translation>
    </message>
    <message>
        <source>Pass over blanks added or dropped within lines, as a control may punch them.</source>
        <translation>Pass over blanks added or dropped within lines, as a control may punch them.</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Writes the selected version back to the file, as a new version.</source>
        <translation>Writes the selected version back to the file, as a new version.</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>The file now</source>
        <translation>The file now</translation>
    </message>
</context>
<context>
    <name>TFPreference</name>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Cancel</translation>
    </message>
</context>
<context>
    <name>TFSelectName</name>
    <message>
        <source>A configuration name cannot hold control characters (such as a tab or a line break).</source>
        <translation>A configuration name cannot hold control characters (such as a tab or a line break).</translation>
    </message>
</context>
<context>
    <name>TFView</name>
    <message>
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>Find Next</source>
        <translation>Find Next</translation>
    </message>
    <message>
        <source>Find Previous</source>
        <translation>Find Previous</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Zoom In</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Zoom Out</translation>
    </message>
    <message>
        <source>Normal Size</source>
        <translation>Normal Size</translation>
    </message>
    <message>
        <source>The file has been changed. Save it before opening another one?</source>
        <translation>The file has been changed. Save it before opening another one?</translation>
    </message>
    <message>
        <source>Printed by Vespira</source>
        <translation>Printed by Vespira</translation>
    </message>
    <message>
        <source>File name:</source>
        <translation>File name:</translation>
    </message>
    <message>
        <source>Printed on: $DATE$. Time: $TIME$</source>
        <translation>Printed on: $DATE$. Time: $TIME$</translation>
    </message>
    <message>
        <source>Page: $PAGENUM$ of $PAGECOUNT$</source>
        <translation>Page: $PAGENUM$ of $PAGECOUNT$</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Yes: Overwrites the file.
No: Drops the changes.
Cancel: Goes back to the text.</source>
        <translation>Yes: Overwrites the file.
No: Drops the changes.
Cancel: Goes back to the text.</translation>
    </message>
    <message>
        <source>The file has been changed. Save it before quitting?</source>
        <translation>The file has been changed. Save it before quitting?</translation>
    </message>
    <message>
        <source>The text to find is empty!</source>
        <translation>The text to find is empty!</translation>
    </message>
    <message>
        <source>Search text &apos;%1&apos; not found!</source>
        <translation>Search text &apos;%1&apos; not found!</translation>
    </message>
    <message>
        <source>The text to replace is empty!</source>
        <translation>The text to replace is empty!</translation>
    </message>
    <message>
        <source>The text is read-only: clear &quot;%1&quot; to change it.</source>
        <translation>The text is read-only: clear &quot;%1&quot; to change it.</translation>
    </message>
    <message>
        <source>Search text &apos;%1&apos; not found: nothing was replaced!</source>
        <translation>Search text &apos;%1&apos; not found: nothing was replaced!</translation>
    </message>
    <message numerus="yes">
        <source>Replaced %n occurrence(s) of &apos;%1&apos;.</source>
        <translation>
            <numerusform>Replaced %n occurrence of &apos;%1&apos;.</numerusform>
            <numerusform>Replaced %n occurrences of &apos;%1&apos;.</numerusform>
        </translation>
    </message>
    <message>
        <source>The text for &quot;%1&quot; is not valid UTF-8.</source>
        <translation>The text for &quot;%1&quot; is not valid UTF-8.</translation>
    </message>
    <message>
        <source>The character &quot;%1&quot; (U+%2) cannot be stored in the Windows-1252 file &quot;%3&quot;.</source>
        <translation>The character &quot;%1&quot; (U+%2) cannot be stored in the Windows-1252 file &quot;%3&quot;.</translation>
    </message>
    <message>
        <source>Cannot write the file &quot;%1&quot;: it is read-only.</source>
        <translation>Cannot write the file &quot;%1&quot;: it is read-only.</translation>
    </message>
    <message>
        <source>Not enough memory to show the file &quot;%1&quot;.</source>
        <translation>Not enough memory to show the file &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The replacement is empty: delete every &apos;%1&apos; in the whole text?</source>
        <translation>The replacement is empty: delete every &apos;%1&apos; in the whole text?</translation>
    </message>
</context>
<context>
    <name>TFindDialog</name>
    <message>
        <source>Find</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>&amp;Up</source>
        <translation>&amp;Up</translation>
    </message>
    <message>
        <source>&amp;Down</source>
        <translation>&amp;Down</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>Fi&amp;nd what:</source>
        <translation>Fi&amp;nd what:</translation>
    </message>
</context>
<context>
    <name>TGCodeLexer</name>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Block number</source>
        <translation>Block number</translation>
    </message>
    <message>
        <source>G function</source>
        <translation>G function</translation>
    </message>
    <message>
        <source>M function</source>
        <translation>M function</translation>
    </message>
    <message>
        <source>Coordinate</source>
        <translation>Coordinate</translation>
    </message>
    <message>
        <source>Feed and speed</source>
        <translation>Feed and speed</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>Program line</source>
        <translation>Program line</translation>
    </message>
</context>
<context>
    <name>THistory</name>
    <message>
        <source>The file &quot;%1&quot; is too large for the history.</source>
        <translation>The file &quot;%1&quot; is too large for the history.</translation>
    </message>
    <message>
        <source>The difference cannot be made</source>
        <translation>The difference cannot be made</translation>
    </message>
    <message>
        <source>The repository&apos;s last version cannot be read</source>
        <translation>The repository&apos;s last version cannot be read</translation>
    </message>
    <message>
        <source>A version cannot be read</source>
        <translation>A version cannot be read</translation>
    </message>
    <message>
        <source>The version cannot be written</source>
        <translation>The version cannot be written</translation>
    </message>
    <message>
        <source>The repository&apos;s index cannot be read</source>
        <translation>The repository&apos;s index cannot be read</translation>
    </message>
    <message>
        <source>The repository&apos;s index cannot be written</source>
        <translation>The repository&apos;s index cannot be written</translation>
    </message>
    <message>
        <source>The version cannot be committed</source>
        <translation>The version cannot be committed</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; lies in no git repository.</source>
        <translation>The folder &quot;%1&quot; lies in no git repository.</translation>
    </message>
    <message>
        <source>The git repository of &quot;%1&quot; cannot be opened</source>
        <translation>The git repository of &quot;%1&quot; cannot be opened</translation>
    </message>
    <message>
        <source>The git repository of &quot;%1&quot; has no work tree.</source>
        <translation>The git repository of &quot;%1&quot; has no work tree.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; lies outside the repository &quot;%2&quot;.</source>
        <translation>The file &quot;%1&quot; lies outside the repository &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>There is no version &quot;%1&quot;.</source>
        <translation>There is no version &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The history cannot be read</source>
        <translation>The history cannot be read</translation>
    </message>
    <message>
        <source>The version %1 holds no file &quot;%2&quot;.</source>
        <translation>The version %1 holds no file &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; cannot be written: %2</source>
        <translation>The file &quot;%1&quot; cannot be written: %2</translation>
    </message>
</context>
<context>
    <name>THistoryPush</name>
    <message>
        <source>The token file &quot;%1&quot; cannot be read: %2</source>
        <translation>The token file &quot;%1&quot; cannot be read: %2</translation>
    </message>
    <message>
        <source>The repository cannot be opened</source>
        <translation>The repository cannot be opened</translation>
    </message>
    <message>
        <source>The remote repository &quot;%1&quot; cannot be used</source>
        <translation>The remote repository &quot;%1&quot; cannot be used</translation>
    </message>
    <message>
        <source>The history cannot be pushed to &quot;%1&quot;</source>
        <translation>The history cannot be pushed to &quot;%1&quot;</translation>
    </message>
    <message>
        <source>The history cannot be pushed to &quot;%1&quot;: %2</source>
        <translation>The history cannot be pushed to &quot;%1&quot;: %2</translation>
    </message>
</context>
<context>
    <name>TLanguage</name>
    <message>
        <source>Language file %1, line %2: &quot;%3&quot;: %4</source>
        <translation>Language file %1, line %2: &quot;%3&quot;: %4</translation>
    </message>
</context>
<context>
    <name>TLngText</name>
    <message>
        <source>The text &quot;%1&quot; has more placeholders than values.</source>
        <translation>The text &quot;%1&quot; has more placeholders than values.</translation>
    </message>
    <message>
        <source>The text &quot;%1&quot; has a &quot;%&quot; at position %2 that starts no placeholder.</source>
        <translation>The text &quot;%1&quot; has a &quot;%&quot; at position %2 that starts no placeholder.</translation>
    </message>
    <message>
        <source>The text &quot;%1&quot; has more values than placeholders.</source>
        <translation>The text &quot;%1&quot; has more values than placeholders.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a whole number.</source>
        <translation>&quot;%1&quot; is not a whole number.</translation>
    </message>
</context>
<context>
    <name>TLocalComPort</name>
    <message>
        <source>The serial port &quot;%1&quot; does not accept its settings: %2</source>
        <translation>The serial port &quot;%1&quot; does not accept its settings: %2</translation>
    </message>
    <message>
        <source>The serial port &quot;%1&quot; does not exist (%2 not found).</source>
        <translation>The serial port &quot;%1&quot; does not exist (%2 not found).</translation>
    </message>
    <message>
        <source>You may not open the serial port &quot;%1&quot; (%2): permission denied. Add your user to the group &quot;%3&quot; (sudo usermod -aG %3 $USER), then log out and in again.</source>
        <translation>You may not open the serial port &quot;%1&quot; (%2): permission denied. Add your user to the group &quot;%3&quot; (sudo usermod -aG %3 $USER), then log out and in again.</translation>
    </message>
    <message>
        <source>The serial port &quot;%1&quot; (%2) is already in use by another program.</source>
        <translation>The serial port &quot;%1&quot; (%2) is already in use by another program.</translation>
    </message>
    <message>
        <source>The serial port &quot;%1&quot; (%2) cannot be opened: %3</source>
        <translation>The serial port &quot;%1&quot; (%2) cannot be opened: %3</translation>
    </message>
    <message>
        <source>the device went away (unplugged, switched off, or its other end closed)</source>
        <translation>the device went away (unplugged, switched off, or its other end closed)</translation>
    </message>
    <message>
        <source>The serial port &quot;%1&quot; stopped working: %2</source>
        <translation>The serial port &quot;%1&quot; stopped working: %2</translation>
    </message>
</context>
<context>
    <name>TMachineServer</name>
    <message>
        <source>The machine does not store what it punches: kept under its temporary name.</source>
        <translation>The machine does not store what it punches: kept under its temporary name.</translation>
    </message>
    <message>
        <source>The send was stopped.</source>
        <translation>The send was stopped.</translation>
    </message>
    <message numerus="yes">
        <source>%n byte(s) punched while the answer waited were dropped.</source>
        <translation>
            <numerusform>%n byte punched while the answer waited was dropped.</numerusform>
            <numerusform>%n bytes punched while the answer waited were dropped.</numerusform>
        </translation>
    </message>
    <message>
        <source>the folder &quot;%1&quot; cannot be written: %2</source>
        <translation>the folder &quot;%1&quot; cannot be written: %2</translation>
    </message>
    <message numerus="yes">
        <source>%n receive(s) brought nothing but tape feed or flow control: no program.</source>
        <translation>
            <numerusform>%n receive brought nothing but tape feed or flow control: no program.</numerusform>
            <numerusform>%n receives brought nothing but tape feed or flow control: no program.</numerusform>
        </translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; of the machine is missing: the machine stores and sends nothing until it is there.</source>
        <translation>The folder &quot;%1&quot; of the machine is missing: the machine stores and sends nothing until it is there.</translation>
    </message>
    <message>
        <source>disk: %1</source>
        <translation>disk: %1</translation>
    </message>
    <message>
        <source>port gone: %1</source>
        <translation>port gone: %1</translation>
    </message>
    <message>
        <source>idle time before the end code</source>
        <translation>idle time before the end code</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>stopped</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; cannot be made.</source>
        <translation>The folder &quot;%1&quot; cannot be made.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; cannot be moved aside to &quot;%2&quot;.</source>
        <translation>The file &quot;%1&quot; cannot be moved aside to &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>The program received cannot take the name &quot;%1&quot;.</source>
        <translation>The program received cannot take the name &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>A program that is not whole (%1) cannot be kept apart: it stays as it is.</source>
        <translation>A program that is not whole (%1) cannot be kept apart: it stays as it is.</translation>
    </message>
    <message>
        <source>left by an earlier run</source>
        <translation>left by an earlier run</translation>
    </message>
    <message numerus="yes">
        <source>%n byte(s) punched while the answer was sent were dropped.</source>
        <translation>
            <numerusform>%n byte punched while the answer was sent was dropped.</numerusform>
            <numerusform>%n bytes punched while the answer was sent were dropped.</numerusform>
        </translation>
    </message>
    <message>
        <source>The program being punched is larger than %1 MB: the rest of it is dropped.</source>
        <translation>The program being punched is larger than %1 MB: the rest of it is dropped.</translation>
    </message>
    <message numerus="yes">
        <source>%n byte(s) punched outside a program were dropped: line noise, or a program without its start code.</source>
        <translation>
            <numerusform>%n byte punched outside a program was dropped: line noise, or a program without its start code.</numerusform>
            <numerusform>%n bytes punched outside a program were dropped: line noise, or a program without its start code.</numerusform>
        </translation>
    </message>
    <message>
        <source>larger than %1 MB</source>
        <translation>larger than %1 MB</translation>
    </message>
    <message>
        <source>The old backup cannot be removed.</source>
        <translation>The old backup cannot be removed.</translation>
    </message>
    <message numerus="yes">
        <source>%n line(s) added</source>
        <translation>
            <numerusform>%n line added</numerusform>
            <numerusform>%n lines added</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n removed</source>
        <translation>
            <numerusform>%n removed</numerusform>
            <numerusform>%n removed</numerusform>
        </translation>
    </message>
    <message>
        <source>The file as found cannot be kept in the history, a backup is made: %1</source>
        <translation>The file as found cannot be kept in the history, a backup is made: %1</translation>
    </message>
    <message numerus="yes">
        <source>%1 (tried again in %n s)</source>
        <translation>
            <numerusform>%1 (tried again in %n s)</numerusform>
            <numerusform>%1 (tried again in %n s)</numerusform>
        </translation>
    </message>
    <message>
        <source>The program is stored, but not yet in the history (the next program takes it there): %1</source>
        <translation>The program is stored, but not yet in the history (the next program takes it there): %1</translation>
    </message>
</context>
<context>
    <name>TMySerialCom</name>
    <message>
        <source>The %1 &quot;%2&quot; of the machine &quot;%3&quot; is not a number.</source>
        <translation>The %1 &quot;%2&quot; of the machine &quot;%3&quot; is not a number.</translation>
    </message>
    <message>
        <source>start code</source>
        <translation>start code</translation>
    </message>
    <message>
        <source>end code</source>
        <translation>end code</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; cannot be read: %2</source>
        <translation>The file &quot;%1&quot; cannot be read: %2</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; cannot be written: %2</source>
        <translation>The file &quot;%1&quot; cannot be written: %2</translation>
    </message>
    <message>
        <source>number of NUL characters before a file</source>
        <translation>number of NUL characters before a file</translation>
    </message>
    <message>
        <source>number of NUL characters after a file</source>
        <translation>number of NUL characters after a file</translation>
    </message>
    <message>
        <source>number of lines to remove on sending</source>
        <translation>number of lines to remove on sending</translation>
    </message>
    <message>
        <source>transmit-request code</source>
        <translation>transmit-request code</translation>
    </message>
    <message>
        <source>number of lines to remove on receiving</source>
        <translation>number of lines to remove on receiving</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; became shorter while it was being sent: it ended after %2 of its %3 bytes.</source>
        <translation>The file &quot;%1&quot; became shorter while it was being sent: it ended after %2 of its %3 bytes.</translation>
    </message>
    <message>
        <source>The %1 &quot;%2&quot; of the machine &quot;%3&quot; is not a character code (0 to 255).</source>
        <translation>The %1 &quot;%2&quot; of the machine &quot;%3&quot; is not a character code (0 to 255).</translation>
    </message>
</context>
<context>
    <name>TNetComPort</name>
    <message>
        <source>The port name &quot;%1&quot; is no network address: write tcp://HOST:PORT or rfc2217://HOST:PORT.</source>
        <translation>The port name &quot;%1&quot; is no network address: write tcp://HOST:PORT or rfc2217://HOST:PORT.</translation>
    </message>
    <message>
        <source>The port &quot;%1&quot; cannot be opened: %2</source>
        <translation>The port &quot;%1&quot; cannot be opened: %2</translation>
    </message>
    <message>
        <source>%1 did not answer within %2 seconds (is the server switched on and on the network?).</source>
        <translation>%1 did not answer within %2 seconds (is the server switched on and on the network?).</translation>
    </message>
    <message>
        <source>the host &quot;%1&quot; is unknown (no address found for that name).</source>
        <translation>the host &quot;%1&quot; is unknown (no address found for that name).</translation>
    </message>
    <message>
        <source>%1 refused the connection (no server listens on that TCP port).</source>
        <translation>%1 refused the connection (no server listens on that TCP port).</translation>
    </message>
    <message>
        <source>no connection to %1: %2</source>
        <translation>no connection to %1: %2</translation>
    </message>
    <message>
        <source>the server %1 did not answer the RFC 2217 negotiation within %2 seconds (for a raw TCP server, write tcp://%1).</source>
        <translation>the server %1 did not answer the RFC 2217 negotiation within %2 seconds (for a raw TCP server, write tcp://%1).</translation>
    </message>
    <message>
        <source>the server %1 does not offer RFC 2217 (it refused the COM port option; for a raw TCP server, write tcp://%1).</source>
        <translation>the server %1 does not offer RFC 2217 (it refused the COM port option; for a raw TCP server, write tcp://%1).</translation>
    </message>
    <message>
        <source>the server %1 sent over %2 KB without ending the RFC 2217 negotiation (is it a serial server?).</source>
        <translation>the server %1 sent over %2 KB without ending the RFC 2217 negotiation (is it a serial server?).</translation>
    </message>
    <message>
        <source>the server %1 closed the connection (is another program connected to it?).</source>
        <translation>the server %1 closed the connection (is another program connected to it?).</translation>
    </message>
    <message>
        <source>The port &quot;%1&quot; does not accept its settings: %2</source>
        <translation>The port &quot;%1&quot; does not accept its settings: %2</translation>
    </message>
    <message>
        <source>The port &quot;%1&quot; stopped working.</source>
        <translation>The port &quot;%1&quot; stopped working.</translation>
    </message>
    <message>
        <source>the server %1 did not confirm the line settings within %2 seconds.</source>
        <translation>the server %1 did not confirm the line settings within %2 seconds.</translation>
    </message>
    <message>
        <source>baud rate</source>
        <translation>baud rate</translation>
    </message>
    <message>
        <source>data bits</source>
        <translation>data bits</translation>
    </message>
    <message>
        <source>parity</source>
        <translation>parity</translation>
    </message>
    <message>
        <source>stop bits</source>
        <translation>stop bits</translation>
    </message>
    <message>
        <source>flow control</source>
        <translation>flow control</translation>
    </message>
    <message>
        <source>the server %1 set the %2 to %3 instead of %4 (code of RFC 2217).</source>
        <translation>the server %1 set the %2 to %3 instead of %4 (code of RFC 2217).</translation>
    </message>
    <message>
        <source>the server closed the connection</source>
        <translation>the server closed the connection</translation>
    </message>
    <message>
        <source>The port &quot;%1&quot; stopped working (was the connection to %2 lost?): %3</source>
        <translation>The port &quot;%1&quot; stopped working (was the connection to %2 lost?): %3</translation>
    </message>
    <message>
        <source>the server %1 has not answered for %2 seconds</source>
        <translation>the server %1 has not answered for %2 seconds</translation>
    </message>
</context>
<context>
    <name>TPCPanel</name>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>New folder</source>
        <translation>New folder</translation>
    </message>
    <message>
        <source>Cannot create the folder</source>
        <translation>Cannot create the folder</translation>
    </message>
    <message>
        <source>Drive &quot;%1&quot; not available</source>
        <translation>Drive &quot;%1&quot; not available</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Delete: %1</source>
        <translation>Delete: %1</translation>
    </message>
    <message>
        <source>Cannot delete the folder.
The folder is not empty or is protected.</source>
        <translation>Cannot delete the folder.
The folder is not empty or is protected.</translation>
    </message>
    <message>
        <source>Cannot delete the file.</source>
        <translation>Cannot delete the file.</translation>
    </message>
    <message>
        <source>Drive selection</source>
        <translation>Drive selection</translation>
    </message>
    <message>
        <source>Parent folder</source>
        <translation>Parent folder</translation>
    </message>
    <message>
        <source>Create a new folder</source>
        <translation>Create a new folder</translation>
    </message>
    <message>
        <source>Shows the items as large icons.</source>
        <translation>Shows the items as large icons.</translation>
    </message>
    <message>
        <source>Shows the items as small icons.</source>
        <translation>Shows the items as small icons.</translation>
    </message>
    <message>
        <source>Shows the items as a list.</source>
        <translation>Shows the items as a list.</translation>
    </message>
    <message>
        <source>Shows the details of each item.</source>
        <translation>Shows the details of each item.</translation>
    </message>
    <message>
        <source>Refreshes the list of files.</source>
        <translation>Refreshes the list of files.</translation>
    </message>
    <message>
        <source>View</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Reads the current folder again.</source>
        <translation>Reads the current folder again.</translation>
    </message>
    <message>
        <source>Shows the selected file.</source>
        <translation>Shows the selected file.</translation>
    </message>
    <message>
        <source>History...</source>
        <translation>History...</translation>
    </message>
    <message>
        <source>Shows the versions of the selected file and what changed.</source>
        <translation>Shows the versions of the selected file and what changed.</translation>
    </message>
</context>
<context>
    <name>TPortCheck</name>
    <message>
        <source>The port &quot;%s&quot; is held by this program: it serves the machine %s on it. Stop serving it before sending or receiving by hand on this port.</source>
        <translation>The port &quot;%s&quot; is held by this program: it serves the machine %s on it. Stop serving it before sending or receiving by hand on this port.</translation>
    </message>
    <message>
        <source>The port &quot;%s&quot; is the console of this computer: it carries the system&apos;s messages, never a CNC.
Use it all the same?</source>
        <translation>The port &quot;%s&quot; is the console of this computer: it carries the system&apos;s messages, never a CNC.
Use it all the same?</translation>
    </message>
</context>
<context>
    <name>TReplaceDialog</name>
    <message>
        <source>Replace</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>&amp;Replace</translation>
    </message>
    <message>
        <source>Replace &amp;All</source>
        <translation>Replace &amp;All</translation>
    </message>
    <message>
        <source>Fi&amp;nd what:</source>
        <translation>Fi&amp;nd what:</translation>
    </message>
    <message>
        <source>Re&amp;place with:</source>
        <translation>Re&amp;place with:</translation>
    </message>
</context>
<context>
    <name>TSearchDialog</name>
    <message>
        <source>Match &amp;case</source>
        <translation>Match &amp;case</translation>
    </message>
    <message>
        <source>Whole &amp;words only</source>
        <translation>Whole &amp;words only</translation>
    </message>
    <message>
        <source>&amp;Find Next</source>
        <translation>&amp;Find Next</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TServedMachine</name>
    <message>
        <source>The machine &quot;%1&quot; is not in the store %2.</source>
        <translation>The machine &quot;%1&quot; is not in the store %2.</translation>
    </message>
</context>
<context>
    <name>TServerFront</name>
    <message>
        <source>Ser&amp;ver...</source>
        <translation>Ser&amp;ver...</translation>
    </message>
    <message>
        <source>Served: %1</source>
        <translation>Served: %1</translation>
    </message>
    <message numerus="yes">
        <source>Served: %n machine(s)</source>
        <translation>
            <numerusform>Served: %n machine</numerusform>
            <numerusform>Served: %n machines</numerusform>
        </translation>
    </message>
    <message>
        <source>Click to open the server view.</source>
        <translation>Click to open the server view.</translation>
    </message>
    <message numerus="yes">
        <source>%n machine(s) are being served; stop serving and quit?</source>
        <translation>
            <numerusform>%n machine is being served; stop serving and quit?</numerusform>
            <numerusform>%n machines are being served; stop serving and quit?</numerusform>
        </translation>
    </message>
    <message>
        <source>The machine &quot;%1&quot; is in use by a transfer of the window: wait for its end, or disconnect it, before serving it.</source>
        <translation>The machine &quot;%1&quot; is in use by a transfer of the window: wait for its end, or disconnect it, before serving it.</translation>
    </message>
    <message>
        <source>The machine &quot;%s&quot; is being served; stop serving it before sending or receiving by hand.</source>
        <translation>The machine &quot;%s&quot; is being served; stop serving it before sending or receiving by hand.</translation>
    </message>
</context>
<context>
    <name>TServerTableModel</name>
    <message numerus="yes">
        <source>%Ln byte(s)</source>
        <translation>
            <numerusform>%Ln byte</numerusform>
            <numerusform>%Ln bytes</numerusform>
        </translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>stopped</translation>
    </message>
    <message>
        <source>open</source>
        <translation>open</translation>
    </message>
    <message>
        <source>receiving</source>
        <translation>receiving</translation>
    </message>
    <message>
        <source>sending</source>
        <translation>sending</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>waiting</translation>
    </message>
    <message>
        <source>error</source>
        <translation>error</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>no</source>
        <translation>no</translation>
    </message>
    <message>
        <source>Machine</source>
        <translation>Machine</translation>
    </message>
    <message>
        <source>Served</source>
        <translation>Served</translation>
    </message>
    <message>
        <source>State</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Transfer</source>
        <translation>Transfer</translation>
    </message>
    <message>
        <source>Last program</source>
        <translation>Last program</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Last error</source>
        <translation>Last error</translation>
    </message>
    <message>
        <source>request refused: %1</source>
        <translation>request refused: %1</translation>
    </message>
    <message>
        <source>request %1 refused: %2</source>
        <translation>request %1 refused: %2</translation>
    </message>
    <message>
        <source>%1 incomplete: %2</source>
        <translation>%1 incomplete: %2</translation>
    </message>
    <message>
        <source>%1 unchanged</source>
        <translation>%1 unchanged</translation>
    </message>
</context>
<context>
    <name>TServerWindow</name>
    <message>
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>Serve the selected machines</source>
        <translation>Serve the selected machines</translation>
    </message>
    <message>
        <source>Start &amp;all</source>
        <translation>Start &amp;all</translation>
    </message>
    <message>
        <source>Serve every machine marked to be served</source>
        <translation>Serve every machine marked to be served</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>S&amp;top</translation>
    </message>
    <message>
        <source>Stop serving the selected machines</source>
        <translation>Stop serving the selected machines</translation>
    </message>
    <message>
        <source>Stop a&amp;ll</source>
        <translation>Stop a&amp;ll</translation>
    </message>
    <message>
        <source>Stop serving every machine</source>
        <translation>Stop serving every machine</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>Select in the list the machines to serve.</source>
        <translation>Select in the list the machines to serve.</translation>
    </message>
    <message>
        <source>No machine is marked as served: mark one so in its configuration, or select machines in the list and press Start.</source>
        <translation>No machine is marked as served: mark one so in its configuration, or select machines in the list and press Start.</translation>
    </message>
    <message>
        <source>A transfer is under way on %1; stop it and stop serving?</source>
        <translation>A transfer is under way on %1; stop it and stop serving?</translation>
    </message>
</context>
<context>
    <name>TShopHttp</name>
    <message>
        <source>The web page cannot listen on %1 port %2: %3</source>
        <translation>The web page cannot listen on %1 port %2: %3</translation>
    </message>
</context>
<context>
    <name>TShopMqtt</name>
    <message>
        <source>The MQTT client cannot be set up.</source>
        <translation>The MQTT client cannot be set up.</translation>
    </message>
    <message>
        <source>The MQTT CA file %1 cannot be used: %2</source>
        <translation>The MQTT CA file %1 cannot be used: %2</translation>
    </message>
</context>
<context>
    <name>TShopPage</name>
    <message>
        <source>Latest events</source>
        <translation>Latest events</translation>
    </message>
    <message>
        <source>bytes</source>
        <translation>bytes</translation>
    </message>
    <message>
        <source>bytes/s</source>
        <translation>bytes/s</translation>
    </message>
    <message>
        <source>Sending</source>
        <translation>Sending</translation>
    </message>
    <message>
        <source>Receiving</source>
        <translation>Receiving</translation>
    </message>
    <message>
        <source>No program yet</source>
        <translation>No program yet</translation>
    </message>
    <message>
        <source>This server asks for its access token:</source>
        <translation>This server asks for its access token:</translation>
    </message>
    <message>
        <source>no valid access token</source>
        <translation>no valid access token</translation>
    </message>
    <message>
        <source>Updated</source>
        <translation>Updated</translation>
    </message>
    <message>
        <source>The server cannot be reached</source>
        <translation>The server cannot be reached</translation>
    </message>
    <message>
        <source>error</source>
        <translation>error</translation>
    </message>
    <message>
        <source>Stored</source>
        <translation>Stored</translation>
    </message>
    <message>
        <source>Sent</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>Incomplete</source>
        <translation>Incomplete</translation>
    </message>
    <message>
        <source>Request refused</source>
        <translation>Request refused</translation>
    </message>
    <message>
        <source>opened</source>
        <translation>opened</translation>
    </message>
    <message>
        <source>received</source>
        <translation>received</translation>
    </message>
    <message>
        <source>stored</source>
        <translation>stored</translation>
    </message>
    <message>
        <source>backup</source>
        <translation>backup</translation>
    </message>
    <message>
        <source>incomplete</source>
        <translation>incomplete</translation>
    </message>
    <message>
        <source>request</source>
        <translation>request</translation>
    </message>
    <message>
        <source>sent</source>
        <translation>sent</translation>
    </message>
    <message>
        <source>refused</source>
        <translation>refused</translation>
    </message>
    <message>
        <source>closed</source>
        <translation>closed</translation>
    </message>
    <message>
        <source>en</source>
        <comment>the language code of these texts</comment>
        <translation>en</translation>
    </message>
    <message>
        <source>Unchanged</source>
        <translation>Unchanged</translation>
    </message>
    <message>
        <source>unchanged</source>
        <translation>unchanged</translation>
    </message>
</context>
<context>
    <name>TShopServer</name>
    <message numerus="yes">
        <source>Too many open files: the machine is not served (%n machine(s) are served; raise the open-file limit).</source>
        <translation>
            <numerusform>Too many open files: the machine is not served (%n machine is served; raise the open-file limit).</numerusform>
            <numerusform>Too many open files: the machine is not served (%n machines are served; raise the open-file limit).</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TShopView</name>
    <message>
        <source>The file %1 cannot be read: %2</source>
        <translation>The file %1 cannot be read: %2</translation>
    </message>
    <message>
        <source>The file %1 is no small regular file.</source>
        <translation>The file %1 is no small regular file.</translation>
    </message>
    <message>
        <source>The file %1 must belong to the server&apos;s user and be readable by no one else (chmod 600).</source>
        <translation>The file %1 must belong to the server&apos;s user and be readable by no one else (chmod 600).</translation>
    </message>
    <message>
        <source>The file %1 holds no token on its first line.</source>
        <translation>The file %1 holds no token on its first line.</translation>
    </message>
    <message>
        <source>The web page needs [ADDRESS:]PORT, not &quot;%1&quot;.</source>
        <translation>The web page needs [ADDRESS:]PORT, not &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no IP address.</source>
        <translation>&quot;%1&quot; is no IP address.</translation>
    </message>
    <message>
        <source>The web page listens on %1, beyond this computer: it needs an access token (--http-token-file).</source>
        <translation>The web page listens on %1, beyond this computer: it needs an access token (--http-token-file).</translation>
    </message>
    <message>
        <source>A CA file is for mqtts:// addresses.</source>
        <translation>A CA file is for mqtts:// addresses.</translation>
    </message>
    <message>
        <source>A request from %1 to the web page had a wrong access token.</source>
        <translation>A request from %1 to the web page had a wrong access token.</translation>
    </message>
</context>
<context>
    <name>TTransferController</name>
    <message>
        <source>%1 kB/s</source>
        <translation>%1 kB/s</translation>
    </message>
    <message>
        <source>A transfer is running. Stop it and close the window?</source>
        <translation>A transfer is running. Stop it and close the window?</translation>
    </message>
    <message>
        <source>%1 left</source>
        <translation>%1 left</translation>
    </message>
    <message>
        <source>Select in the list of the PC the files to send (folders are not sent).</source>
        <translation>Select in the list of the PC the files to send (folders are not sent).</translation>
    </message>
    <message>
        <source>All files (*.*)</source>
        <translation>All files (*.*)</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>ISO files (*.iso)</source>
        <translation>ISO files (*.iso)</translation>
    </message>
    <message>
        <source>The program was received, but its history keeps no version of it: %1</source>
        <translation>The program was received, but its history keeps no version of it: %1</translation>
    </message>
</context>
<context>
    <name>TextFile</name>
    <message>
        <source>it is a folder, not a regular file</source>
        <translation>it is a folder, not a regular file</translation>
    </message>
    <message>
        <source>it is a FIFO, not a regular file</source>
        <translation>it is a FIFO, not a regular file</translation>
    </message>
    <message>
        <source>it is a character device, not a regular file</source>
        <translation>it is a character device, not a regular file</translation>
    </message>
    <message>
        <source>it is a block device, not a regular file</source>
        <translation>it is a block device, not a regular file</translation>
    </message>
    <message>
        <source>it is a socket, not a regular file</source>
        <translation>it is a socket, not a regular file</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>it is not a regular file</translation>
    </message>
    <message>
        <source>The character &quot;%1&quot; (U+%2) of &quot;%3&quot; cannot be stored in a Windows-1252 file.</source>
        <translation>The character &quot;%1&quot; (U+%2) of &quot;%3&quot; cannot be stored in a Windows-1252 file.</translation>
    </message>
    <message>
        <source>Cannot read the file &quot;%1&quot;: %2.</source>
        <translation>Cannot read the file &quot;%1&quot;: %2.</translation>
    </message>
    <message>
        <source>Cannot read the file &quot;%1&quot;: at %2 bytes it is too large for a data file of this program (at most %3).</source>
        <translation>Cannot read the file &quot;%1&quot;: at %2 bytes it is too large for a data file of this program (at most %3).</translation>
    </message>
    <message>
        <source>Cannot write the file &quot;%1&quot;: %2.</source>
        <translation>Cannot write the file &quot;%1&quot;: %2.</translation>
    </message>
</context>
</TS>
