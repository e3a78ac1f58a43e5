<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>TMySerialCom</name>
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
    <name>TNetComPort</name>
    <message>
        <source>The port name &quot;%1&quot; is no network address: write tcp://HOST:PORT or rfc2217://HOST:PORT.</source>
        <translation>Il nome di porta &quot;%1&quot; non è un indirizzo di rete: scrivere tcp://HOST:PORTA o rfc2217://HOST:PORTA.</translation>
    </message>
    <message>
        <source>The port &quot;%1&quot; cannot be opened: %2</source>
        <translation>La porta &quot;%1&quot; non può essere aperta: %2</translation>
    </message>
    <message>
        <source>%1 did not answer within %2 seconds (is the server switched on and on the network?).</source>
        <translation>%1 non ha risposto entro %2 secondi (il server è acceso e in rete?).</translation>
    </message>
    <message>
        <source>the host &quot;%1&quot; is unknown (no address found for that name).</source>
        <translation>l&apos;host &quot;%1&quot; è sconosciuto (nessun indirizzo trovato per quel nome).</translation>
    </message>
    <message>
        <source>%1 refused the connection (no server listens on that TCP port).</source>
        <translation>%1 ha rifiutato la connessione (nessun server in ascolto su quella porta TCP).</translation>
    </message>
    <message>
        <source>no connection to %1: %2</source>
        <translation>nessuna connessione con %1: %2</translation>
    </message>
    <message>
        <source>the server %1 did not answer the RFC 2217 negotiation within %2 seconds (for a raw TCP server, write tcp://%1).</source>
        <translation>il server %1 non ha risposto alla negoziazione RFC 2217 entro %2 secondi (per un server TCP semplice, scrivere tcp://%1).</translation>
    </message>
    <message>
        <source>the server %1 does not offer RFC 2217 (it refused the COM port option; for a raw TCP server, write tcp://%1).</source>
        <translation>il server %1 non offre RFC 2217 (ha rifiutato l&apos;opzione porta COM; per un server TCP semplice, scrivere tcp://%1).</translation>
    </message>
    <message>
        <source>the server %1 sent over %2 KB without ending the RFC 2217 negotiation (is it a serial server?).</source>
        <translation>il server %1 ha inviato oltre %2 KB senza concludere la negoziazione RFC 2217 (è un server seriale?).</translation>
    </message>
    <message>
        <source>the server %1 closed the connection (is another program connected to it?).</source>
        <translation>il server %1 ha chiuso la connessione (un altro programma è connesso?).</translation>
    </message>
    <message>
        <source>The port &quot;%1&quot; does not accept its settings: %2</source>
        <translation>La porta &quot;%1&quot; non accetta le sue impostazioni: %2</translation>
    </message>
    <message>
        <source>The port &quot;%1&quot; stopped working.</source>
        <translation>La porta &quot;%1&quot; ha smesso di funzionare.</translation>
    </message>
    <message>
        <source>the server %1 did not confirm the line settings within %2 seconds.</source>
        <translation>il server %1 non ha confermato le impostazioni della linea entro %2 secondi.</translation>
    </message>
    <message>
        <source>baud rate</source>
        <translation>velocità di trasmissione</translation>
    </message>
    <message>
        <source>data bits</source>
        <translation>bit di dati</translation>
    </message>
    <message>
        <source>parity</source>
        <translation>parità</translation>
    </message>
    <message>
        <source>stop bits</source>
        <translation>bit di stop</translation>
    </message>
    <message>
        <source>flow control</source>
        <translation>controllo di flusso</translation>
    </message>
    <message>
        <source>the server %1 set the %2 to %3 instead of %4 (code of RFC 2217).</source>
        <translation>il server %1 ha impostato %2 a %3 invece di %4 (codice RFC 2217).</translation>
    </message>
    <message>
        <source>the server closed the connection</source>
        <translation>il server ha chiuso la connessione</translation>
    </message>
    <message>
        <source>The port &quot;%1&quot; stopped working (was the connection to %2 lost?): %3</source>
        <translation>La porta &quot;%1&quot; ha smesso di funzionare (la connessione con %2 è stata persa?): %3</translation>
    </message>
    <message>
        <source>the server %1 has not answered for %2 seconds</source>
        <translation>il server %1 non risponde da %2 secondi</translation>
    </message>
</context>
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
