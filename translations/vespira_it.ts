<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>TQtComPort</name>
    <message>
        <source>The serial port &quot;%1&quot; does not accept its settings: %2</source>
        <translation>La porta seriale &quot;%1&quot; non accetta le sue impostazioni: %2</translation>
    </message>
    <message>
        <source>The serial port &quot;%1&quot; does not exist (%2 not found).</source>
        <translation>La porta seriale &quot;%1&quot; non esiste (%2 non trovato).</translation>
    </message>
    <message>
        <source>You may not open the serial port &quot;%1&quot; (%2): permission denied. Add your user to the group &quot;%3&quot; (sudo usermod -aG %3 $USER), then log out and in again.</source>
        <translation>Non è consentito aprire la porta seriale &quot;%1&quot; (%2): permesso negato. Aggiungere il proprio utente al gruppo &quot;%3&quot; (sudo usermod -aG %3 $USER), poi uscire dalla sessione e rientrare.</translation>
    </message>
    <message>
        <source>The serial port &quot;%1&quot; (%2) is already in use by another program.</source>
        <translation>La porta seriale &quot;%1&quot; (%2) è già in uso da un altro programma.</translation>
    </message>
    <message>
        <source>The serial port &quot;%1&quot; (%2) cannot be opened: %3</source>
        <translation>Impossibile aprire la porta seriale &quot;%1&quot; (%2): %3</translation>
    </message>
    <message>
        <source>The serial port &quot;%1&quot; stopped working (was the device removed?): %2</source>
        <translation>La porta seriale &quot;%1&quot; ha smesso di funzionare (il dispositivo è stato rimosso?): %2</translation>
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
        <translation>È in corso una trasmissione. Interromperla e chiudere la finestra?</translation>
    </message>
    <message>
        <source>%1 left</source>
        <translation>mancano %1</translation>
    </message>
</context>
</TS>
