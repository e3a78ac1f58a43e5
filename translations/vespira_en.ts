<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QIODevice</name>
    <message>
        <source>Unknown error</source>
        <translation>Unknown error</translation>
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
    <name>TFView</name>
    <message>
        <source>Apri</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Salva</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Salva con nome</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>Stampa</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Copia</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Incolla</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Elimina</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Trova</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>Trova successivo</source>
        <translation>Find next</translation>
    </message>
    <message>
        <source>Trova precedente</source>
        <translation>Find previous</translation>
    </message>
    <message>
        <source>Sostituisci</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>Ingrandisci</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>Riduci</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>Dimensione normale</source>
        <translation>Normal size</translation>
    </message>
    <message>
        <source>Stampato da Vespira</source>
        <translation>Printed by Vespira</translation>
    </message>
    <message>
        <source>Nome del file:</source>
        <translation>File name:</translation>
    </message>
    <message>
        <source>Data di stampa: $DATE$. Ora: $TIME$</source>
        <translation>Printed on: $DATE$. Time: $TIME$</translation>
    </message>
    <message>
        <source>Pagina: $PAGENUM$ di $PAGECOUNT$</source>
        <translation>Page: $PAGENUM$ of $PAGECOUNT$</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Testo da trovare vuoto!</source>
        <translation>The text to find is empty!</translation>
    </message>
    <message>
        <source>Testo di ricerca &apos;</source>
        <translation>Search text &apos;</translation>
    </message>
    <message>
        <source>&apos; non trovato!</source>
        <translation>&apos; not found!</translation>
    </message>
    <message>
        <source>Testo da sostituire vuoto!</source>
        <translation>The text to replace is empty!</translation>
    </message>
    <message>
        <source>Il testo di ricerca &apos;</source>
        <translation>The search text &apos;</translation>
    </message>
    <message>
        <source>&apos; non può essere sostituito!</source>
        <translation>&apos; cannot be replaced!</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Il file è stato modificato. Salvarlo prima di uscire?
Yes: Sovrascrive.
No : Non registra le modifiche al file.</source>
        <translation>The file has been changed. Save it before quitting?
Yes: Overwrites it.
No : Drops the changes.</translation>
    </message>
</context>
<context>
    <name>TFindDialog</name>
    <message>
        <source>Trova</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>&amp;Su</source>
        <translation>&amp;Up</translation>
    </message>
    <message>
        <source>&amp;Giù</source>
        <translation>&amp;Down</translation>
    </message>
    <message>
        <source>Direzione</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>T&amp;rova:</source>
        <translation>Fi&amp;nd:</translation>
    </message>
</context>
<context>
    <name>TGCodeLexer</name>
    <message>
        <source>Testo</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Numero di blocco</source>
        <translation>Block number</translation>
    </message>
    <message>
        <source>Funzione G</source>
        <translation>G function</translation>
    </message>
    <message>
        <source>Funzione M</source>
        <translation>M function</translation>
    </message>
    <message>
        <source>Quota</source>
        <translation>Coordinate</translation>
    </message>
    <message>
        <source>Avanzamento e velocità</source>
        <translation>Feed and speed</translation>
    </message>
    <message>
        <source>Commento</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>Riga di programma</source>
        <translation>Program line</translation>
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
        <source>The transmit-request code &quot;%1&quot; of the machine &quot;%2&quot; is not a character code (0 to 255).</source>
        <translation>The transmit-request code &quot;%1&quot; of the machine &quot;%2&quot; is not a character code (0 to 255).</translation>
    </message>
    <message>
        <source>number of lines to remove on receiving</source>
        <translation>number of lines to remove on receiving</translation>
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
</context>
<context>
    <name>TQtComPort</name>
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
        <source>The serial port &quot;%1&quot; stopped working (was the device removed?): %2</source>
        <translation>The serial port &quot;%1&quot; stopped working (was the device removed?): %2</translation>
    </message>
</context>
<context>
    <name>TReplaceDialog</name>
    <message>
        <source>Sostituisci</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>&amp;Sostituisci</source>
        <translation>&amp;Replace</translation>
    </message>
    <message>
        <source>Sostituisci t&amp;utto</source>
        <translation>Replace &amp;all</translation>
    </message>
    <message>
        <source>T&amp;rova:</source>
        <translation>Fi&amp;nd:</translation>
    </message>
    <message>
        <source>Sostituisci &amp;con:</source>
        <translation>Replace &amp;with:</translation>
    </message>
</context>
<context>
    <name>TSearchDialog</name>
    <message>
        <source>&amp;Maiuscole/minuscole</source>
        <translation>Match &amp;case</translation>
    </message>
    <message>
        <source>Solo parole &amp;intere</source>
        <translation>&amp;Whole words only</translation>
    </message>
    <message>
        <source>&amp;Trova successivo</source>
        <translation>&amp;Find next</translation>
    </message>
    <message>
        <source>Annulla</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TTransferWindow</name>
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
</context>
</TS>
