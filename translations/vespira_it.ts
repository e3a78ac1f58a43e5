<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>TMySerialCom</name>
    <message>
        <source>The file &quot;%1&quot; became shorter while it was being sent: it ended after %2 of its %3 bytes.</source>
        <translation>Il file &quot;%1&quot; si è accorciato durante l'invio: è finito dopo %2 dei suoi %3 byte.</translation>
    </message>
    <message>
        <source>The %1 &quot;%2&quot; of the machine &quot;%3&quot; is not a number.</source>
        <translation>Il valore &quot;%2&quot; (%1) della macchina &quot;%3&quot; non è un numero.</translation>
    </message>
    <message>
        <source>start code</source>
        <translation>codice di inizio</translation>
    </message>
    <message>
        <source>end code</source>
        <translation>codice di fine</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; cannot be read: %2</source>
        <translation>Impossibile leggere il file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; cannot be written: %2</source>
        <translation>Impossibile scrivere il file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>number of NUL characters before a file</source>
        <translation>numero di caratteri NUL prima di un file</translation>
    </message>
    <message>
        <source>number of NUL characters after a file</source>
        <translation>numero di caratteri NUL dopo un file</translation>
    </message>
    <message>
        <source>number of lines to remove on sending</source>
        <translation>numero di righe da eliminare in trasmissione</translation>
    </message>
    <message>
        <source>transmit-request code</source>
        <translation>codice di richiesta trasmissione</translation>
    </message>
    <message>
        <source>The transmit-request code &quot;%1&quot; of the machine &quot;%2&quot; is not a character code (0 to 255).</source>
        <translation>Il codice di richiesta trasmissione &quot;%1&quot; della macchina &quot;%2&quot; non è un codice di carattere (da 0 a 255).</translation>
    </message>
    <message>
        <source>number of lines to remove on receiving</source>
        <translation>numero di righe da eliminare in ricezione</translation>
    </message>
</context>
<context>
    <name>TQtComPort</name>
    <message>
        <source>the device went away (unplugged, switched off, or its other end closed)</source>
        <translation>il dispositivo non c'è più (scollegato, spento, o chiuso dall'altro capo)</translation>
    </message>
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
        <source>The serial port &quot;%1&quot; stopped working: %2</source>
        <translation>La porta seriale &quot;%1&quot; ha smesso di funzionare: %2</translation>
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
<context>
    <name>TFSelectName</name>
    <message>
        <source>A configuration name cannot hold control characters (such as a tab or a line break).</source>
        <translation>Un nome di configurazione non può contenere caratteri di controllo (come una tabulazione o un a capo).</translation>
    </message>
</context>
</TS>
