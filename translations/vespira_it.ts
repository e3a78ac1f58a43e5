<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>IniFile</name>
    <message>
        <source>The setting &quot;%1&quot; of the file &quot;%2&quot; cannot hold a line break or &quot;=&quot;.</source>
        <translation>L&apos;impostazione &quot;%1&quot; del file &quot;%2&quot; non può contenere un a capo o &quot;=&quot;.</translation>
    </message>
    <message>
        <source>Cannot write the file &quot;%1&quot;: the line &quot;%2&quot; holds a character that Windows-1252 cannot hold.</source>
        <translation>Impossibile scrivere il file &quot;%1&quot;: la riga &quot;%2&quot; contiene un carattere che Windows-1252 non può contenere.</translation>
    </message>
</context>
<context>
    <name>QIODevice</name>
    <message>
        <source>Unknown error</source>
        <translation>Errore sconosciuto</translation>
    </message>
</context>
<context>
    <name>TAppliCfg</name>
    <message>
        <source>the language</source>
        <translation>la lingua</translation>
    </message>
    <message>
        <source>the machine</source>
        <translation>la macchina</translation>
    </message>
    <message>
        <source>The settings were saved in &quot;%1&quot; without %2: a name cannot hold a line break.</source>
        <translation>Le impostazioni sono state salvate in &quot;%1&quot; senza %2: un nome non può contenere un a capo.</translation>
    </message>
    <message>
        <source> and </source>
        <translation> e </translation>
    </message>
</context>
<context>
    <name>TCfgSerial</name>
    <message>
        <source>The file &quot;%1&quot;, line %2: &quot;%3&quot; is not a valid integer.</source>
        <translation>Il file &quot;%1&quot;, riga %2: &quot;%3&quot; non è un numero intero valido.</translation>
    </message>
    <message>
        <source>The configuration &quot;%1&quot; cannot be saved in the file &quot;%2&quot;: %3 &quot;%4&quot; holds a comma or a line break.</source>
        <translation>La configurazione &quot;%1&quot; non può essere salvata nel file &quot;%2&quot;: %3 &quot;%4&quot; contiene una virgola o un a capo.</translation>
    </message>
    <message>
        <source>Cannot back up the file &quot;%1&quot; to &quot;%2&quot;: the file does not exist. Nothing was changed.</source>
        <translation>Impossibile copiare il file &quot;%1&quot; in &quot;%2&quot;: il file non esiste. Nulla è stato modificato.</translation>
    </message>
    <message>
        <source>the name</source>
        <translation>il nome</translation>
    </message>
    <message>
        <source>the working folder</source>
        <translation>la cartella di lavoro</translation>
    </message>
    <message>
        <source>the start code</source>
        <translation>il codice di inizio</translation>
    </message>
    <message>
        <source>the end code</source>
        <translation>il codice di fine</translation>
    </message>
    <message>
        <source>the port</source>
        <translation>la porta</translation>
    </message>
    <message>
        <source>the speed</source>
        <translation>la velocità</translation>
    </message>
    <message>
        <source>the data bits</source>
        <translation>i bit di dati</translation>
    </message>
    <message>
        <source>the stop bits</source>
        <translation>i bit di stop</translation>
    </message>
    <message>
        <source>the NUL characters before</source>
        <translation>i caratteri NUL prima</translation>
    </message>
    <message>
        <source>the NUL characters after</source>
        <translation>i caratteri NUL dopo</translation>
    </message>
    <message>
        <source>the lines to drop when sending</source>
        <translation>le linee da eliminare in trasmissione</translation>
    </message>
    <message>
        <source>the lines to drop when receiving</source>
        <translation>le linee da eliminare in ricezione</translation>
    </message>
    <message>
        <source>the transmit-request code</source>
        <translation>il codice di richiesta trasmissione</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; was left unchanged.</source>
        <translation>Il file &quot;%1&quot; non è stato modificato.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; keeps its previous content, which is also in &quot;%2&quot;.</source>
        <translation>Il file &quot;%1&quot; conserva il contenuto precedente, che si trova anche in &quot;%2&quot;.</translation>
    </message>
</context>
<context>
    <name>TDialogLocale</name>
    <message>
        <source>Folder</source>
        <translation>Cartella</translation>
    </message>
</context>
<context>
    <name>TErrorReport</name>
    <message>
        <source>Out of memory.</source>
        <translation>Memoria esaurita.</translation>
    </message>
    <message>
        <source>Unknown error.</source>
        <translation>Errore sconosciuto.</translation>
    </message>
</context>
<context>
    <name>TFAbout</name>
    <message>
        <source>About %1</source>
        <translation>Info su %1</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Versione %1</translation>
    </message>
</context>
<context>
    <name>TFConfig</name>
    <message>
        <source>Configurations</source>
        <translation>Configurazioni</translation>
    </message>
    <message>
        <source>New, copy, export, import or delete a configuration.</source>
        <translation>Nuova, copia, esporta, importa o elimina una configurazione.</translation>
    </message>
    <message>
        <source>Save the changes to &quot;%s&quot; in the configuration file too?
With No they last only until the program closes.</source>
        <translation>Salvare le modifiche di &quot;%s&quot; anche nel file di configurazione?
Con No valgono solo fino alla chiusura del programma.</translation>
    </message>
    <message>
        <source>Save the changes to &quot;%s&quot; in the configuration file?
With No they are dropped.</source>
        <translation>Salvare le modifiche di &quot;%s&quot; nel file di configurazione?
Con No vanno perse.</translation>
    </message>
    <message>
        <source>Idle time (s):</source>
        <translation>Tempo di inattività (s):</translation>
    </message>
    <message>
        <source>Seconds without a character after which a receive that has begun ends as complete, for a CNC that sends no end code; 0: only the end code or Cancel ends a receive.</source>
        <translation>Secondi senza caratteri dopo i quali una ricezione iniziata termina come completa, per un CNC che non invia un codice di fine; 0: la ricezione termina solo con il codice di fine o con Annulla.</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Personalizzata</translation>
    </message>
    <message>
        <source>Configuration files (*.xrs);;All files (*)</source>
        <translation>File di configurazione (*.xrs);;Tutti i file (*)</translation>
    </message>
    <message>
        <source>missing</source>
        <translation>assente</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Serve this machine</source>
        <translation>Servi questa macchina</translation>
    </message>
    <message>
        <source>vespira serve holds the machine&apos;s line open and answers it with no one at the PC.</source>
        <translation>vespira serve tiene aperta la linea della macchina e le risponde senza nessuno al PC.</translation>
    </message>
    <message>
        <source>Store the programs that the machine punches</source>
        <translation>Salva i programmi che la macchina trasmette</translation>
    </message>
    <message>
        <source>Answer requests from the control</source>
        <translation>Rispondi alle richieste del controllo</translation>
    </message>
    <message>
        <source>A program punched under the request number asks for a program by its comment: (O1234), (FLANGE.NC), (O1234 N500) from block N500, or (LIST).</source>
        <translation>Un programma trasmesso con il numero di richiesta chiede un programma con il suo commento: (O1234), (FLANGE.NC), (O1234 N500) dal blocco N500, oppure (LIST).</translation>
    </message>
    <message>
        <source>Request program number:</source>
        <translation>Numero del programma di richiesta:</translation>
    </message>
    <message>
        <source>The program number under which the control asks for a program, 1 to 9999.</source>
        <translation>Il numero di programma con cui il controllo chiede un programma, da 1 a 9999.</translation>
    </message>
    <message>
        <source>Delay before the answer (s):</source>
        <translation>Attesa prima della risposta (s):</translation>
    </message>
    <message>
        <source>Seconds between a request and the answer, so that the operator can set the control to read; 0 to 3600.</source>
        <translation>Secondi tra una richiesta e la risposta, perché l&apos;operatore possa mettere il controllo in ricezione; da 0 a 3600.</translation>
    </message>
    <message>
        <source>Extension of received programs:</source>
        <translation>Estensione dei programmi ricevuti:</translation>
    </message>
    <message>
        <source>The extension, with its dot, of the files that punched programs are stored in: .NC</source>
        <translation>L&apos;estensione, con il suo punto, dei file in cui sono salvati i programmi trasmessi: .NC</translation>
    </message>
    <message>
        <source>&quot;%s&quot; is not a valid extension.
An extension is a dot and up to 15 characters, without a further dot, a slash or a blank: .NC</source>
        <translation>&quot;%s&quot; non è un&apos;estensione valida.
Un&apos;estensione è un punto seguito da un massimo di 15 caratteri, senza un altro punto, una barra o uno spazio: .NC</translation>
    </message>
    <message>
        <source>&quot;%s&quot; is not a valid value.
Valid values are %s to %s.</source>
        <translation>&quot;%s&quot; non è un valore corretto.
Valori validi da %s a %s.</translation>
    </message>
    <message>
        <source>A punched program without an end code ends after the idle time on the Receiving page.</source>
        <translation>Un programma trasmesso senza codice di fine termina dopo il tempo di inattività della pagina Ricezione.</translation>
    </message>
    <message>
        <source>Also the port of %1: only one of them can use it at a time.</source>
        <translation>È anche la porta di %1: una sola macchina alla volta può usarla.</translation>
    </message>
    <message>
        <source>The configuration file was changed while this dialog was open (new, copied, imported, deleted or saved configurations).
Undo those changes too?
Yes: the file goes back to how it was when the dialog opened.
No: they stay.</source>
        <translation>Il file di configurazione è stato modificato mentre questa finestra era aperta (configurazioni nuove, copiate, importate, eliminate o salvate).
Annullare anche queste modifiche?
Sì: il file torna com&apos;era all&apos;apertura della finestra.
No: le modifiche restano.</translation>
    </message>
    <message>
        <source>Cannot remove the file &quot;%1&quot;.</source>
        <translation>Impossibile eliminare il file &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Save the changes to &quot;%s&quot; before showing &quot;%s&quot;?
With No they are dropped.</source>
        <translation>Salvare le modifiche a &quot;%s&quot; prima di mostrare &quot;%s&quot;?
Con No vanno perse.</translation>
    </message>
    <message>
        <source>Largest program (MB):</source>
        <translation>Programma più grande (MB):</translation>
    </message>
    <message>
        <source>A punched program larger than this is not stored: its first part is kept apart in the subfolder Incomplete and the rest is dropped; 1 to 65536.</source>
        <translation>Un programma perforato più grande di così non viene salvato: la sua prima parte è tenuta a parte nella sottocartella Incomplete e il resto viene scartato; da 1 a 65536.</translation>
    </message>
    <message>
        <source>Most programs in a list:</source>
        <translation>Programmi al massimo in un elenco:</translation>
    </message>
    <message>
        <source>The answer to (LIST) names at most this many programs, and then how many it left out; 1 to 10000.</source>
        <translation>La risposta a (LIST) nomina al massimo questo numero di programmi, e poi quanti ne ha tralasciati; da 1 a 10000.</translation>
    </message>
    <message>
        <source>Backups kept of a program:</source>
        <translation>Copie di riserva tenute per programma:</translation>
    </message>
    <message>
        <source>The dated backups in the subfolder Backup kept of each program; the oldest goes first; 1 to 1000.</source>
        <translation>Le copie di riserva datate nella sottocartella Backup tenute per ogni programma; la più vecchia viene eliminata per prima; da 1 a 1000.</translation>
    </message>
    <message>
        <source>A punched program is stored in the machine&apos;s folder under its number (O1234 and the extension); a file of that name is first kept in the history, or as a dated backup.</source>
        <translation>Un programma trasmesso è salvato nella cartella della macchina con il suo numero (O1234 e l&apos;estensione); un file con quel nome è prima conservato nella cronologia, o come copia datata.</translation>
    </message>
    <message>
        <source>Keep every stored program as a version (history)</source>
        <translation>Conserva ogni programma salvato come versione (cronologia)</translation>
    </message>
    <message>
        <source>The machine&apos;s folder is kept in a git repository (made there when it lies in none): every program stored is a version, and a file replaced is kept as a version first, in place of a dated backup.</source>
        <translation>La cartella della macchina è tenuta in un repository git (creato lì se non si trova in nessuno): ogni programma salvato è una versione, e un file sostituito è prima conservato come versione, al posto di una copia datata.</translation>
    </message>
    <message>
        <source>Share the history with:</source>
        <translation>Condividi la cronologia con:</translation>
    </message>
    <message>
        <source>A shop&apos;s central git repository (ssh://, https:// or a folder), to which every new version is pushed in the background, on a branch of this computer&apos;s own; empty: none.</source>
        <translation>Il repository git centrale dell&apos;officina (ssh://, https:// o una cartella), a cui ogni nuova versione è inviata in background, su un ramo proprio di questo computer; vuoto: nessuno.</translation>
    </message>
    <message>
        <source>Key or token file:</source>
        <translation>File della chiave o del token:</translation>
    </message>
    <message>
        <source>The file with the SSH private key, or with the token, that the central repository asks for; the key or token itself is never kept in the settings.</source>
        <translation>Il file con la chiave privata SSH, o con il token, che il repository centrale richiede; la chiave o il token non sono mai tenuti nelle impostazioni.</translation>
    </message>
</context>
<context>
    <name>TFHistory</name>
    <message>
        <source>History of %1</source>
        <translation>Cronologia di %1</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Versione</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>Machine</source>
        <translation>Macchina</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Dimensione</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Messaggio</translation>
    </message>
    <message>
        <source>Ignore blank changes</source>
        <translation>Ignora le modifiche degli spazi</translation>
    </message>
    <message>
        <source>Pass over blanks added or dropped within lines, as a control may punch them.</source>
        <translation>Trascura gli spazi aggiunti o tolti nelle righe, come un controllo può trasmetterli.</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Ripristina</translation>
    </message>
    <message>
        <source>Writes the selected version back to the file, as a new version.</source>
        <translation>Riscrive nel file la versione selezionata, come nuova versione.</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Versione %1</translation>
    </message>
    <message>
        <source>The file now</source>
        <translation>Il file attuale</translation>
    </message>
</context>
<context>
    <name>TFPreference</name>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;Ok</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annulla</translation>
    </message>
</context>
<context>
    <name>TFSelectName</name>
    <message>
        <source>A configuration name cannot hold control characters (such as a tab or a line break).</source>
        <translation>Un nome di configurazione non può contenere caratteri di controllo (come una tabulazione o un a capo).</translation>
    </message>
</context>
<context>
    <name>TFView</name>
    <message>
        <source>Open</source>
        <translation>Apri</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Salva</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Salva con nome</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Stampa</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copia</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Incolla</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Elimina</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Trova</translation>
    </message>
    <message>
        <source>Find Next</source>
        <translation>Trova successivo</translation>
    </message>
    <message>
        <source>Find Previous</source>
        <translation>Trova precedente</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Sostituisci</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Ingrandisci</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Riduci</translation>
    </message>
    <message>
        <source>Normal Size</source>
        <translation>Dimensione normale</translation>
    </message>
    <message>
        <source>The file has been changed. Save it before opening another one?</source>
        <translation>Il file è stato modificato. Salvarlo prima di aprirne un altro?</translation>
    </message>
    <message>
        <source>Printed by Vespira</source>
        <translation>Stampato da Vespira</translation>
    </message>
    <message>
        <source>File name:</source>
        <translation>Nome del file:</translation>
    </message>
    <message>
        <source>Printed on: $DATE$. Time: $TIME$</source>
        <translation>Data di stampa: $DATE$. Ora: $TIME$</translation>
    </message>
    <message>
        <source>Page: $PAGENUM$ of $PAGECOUNT$</source>
        <translation>Pagina: $PAGENUM$ di $PAGECOUNT$</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Informazione</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Conferma</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Sì</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Yes: Overwrites the file.
No: Drops the changes.
Cancel: Goes back to the text.</source>
        <translation>Sì: Sovrascrive.
No : Non registra le modifiche al file.
Annulla: Torna al testo.</translation>
    </message>
    <message>
        <source>The file has been changed. Save it before quitting?</source>
        <translation>Il file è stato modificato. Salvarlo prima di uscire?</translation>
    </message>
    <message>
        <source>The text to find is empty!</source>
        <translation>Testo da trovare vuoto!</translation>
    </message>
    <message>
        <source>Search text &apos;%1&apos; not found!</source>
        <translation>Testo di ricerca &apos;%1&apos; non trovato!</translation>
    </message>
    <message>
        <source>The text to replace is empty!</source>
        <translation>Testo da sostituire vuoto!</translation>
    </message>
    <message>
        <source>The text is read-only: clear &quot;%1&quot; to change it.</source>
        <translation>Il testo è in sola lettura: togliere il segno da &quot;%1&quot; per modificarlo.</translation>
    </message>
    <message>
        <source>Search text &apos;%1&apos; not found: nothing was replaced!</source>
        <translation>Il testo di ricerca &apos;%1&apos; non può essere sostituito!</translation>
    </message>
    <message numerus="yes">
        <source>Replaced %n occurrence(s) of &apos;%1&apos;.</source>
        <translation>
            <numerusform>Sostituita %n occorrenza di &apos;%1&apos;.</numerusform>
            <numerusform>Sostituite %n occorrenze di &apos;%1&apos;.</numerusform>
        </translation>
    </message>
    <message>
        <source>The text for &quot;%1&quot; is not valid UTF-8.</source>
        <translation>Il testo per &quot;%1&quot; non è UTF-8 valido.</translation>
    </message>
    <message>
        <source>The character &quot;%1&quot; (U+%2) cannot be stored in the Windows-1252 file &quot;%3&quot;.</source>
        <translation>Il carattere &quot;%1&quot; (U+%2) non può essere registrato nel file Windows-1252 &quot;%3&quot;.</translation>
    </message>
    <message>
        <source>Cannot write the file &quot;%1&quot;: it is read-only.</source>
        <translation>Impossibile scrivere il file &quot;%1&quot;: è in sola lettura.</translation>
    </message>
    <message>
        <source>Not enough memory to show the file &quot;%1&quot;.</source>
        <translation>Memoria insufficiente per mostrare il file &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The replacement is empty: delete every &apos;%1&apos; in the whole text?</source>
        <translation>Il testo sostitutivo è vuoto: cancellare ogni &apos;%1&apos; in tutto il testo?</translation>
    </message>
</context>
<context>
    <name>TFindDialog</name>
    <message>
        <source>Find</source>
        <translation>Trova</translation>
    </message>
    <message>
        <source>&amp;Up</source>
        <translation>&amp;Su</translation>
    </message>
    <message>
        <source>&amp;Down</source>
        <translation>&amp;Giù</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Direzione</translation>
    </message>
    <message>
        <source>Fi&amp;nd what:</source>
        <translation>T&amp;rova:</translation>
    </message>
</context>
<context>
    <name>TGCodeLexer</name>
    <message>
        <source>Text</source>
        <translation>Testo</translation>
    </message>
    <message>
        <source>Block number</source>
        <translation>Numero di blocco</translation>
    </message>
    <message>
        <source>G function</source>
        <translation>Funzione G</translation>
    </message>
    <message>
        <source>M function</source>
        <translation>Funzione M</translation>
    </message>
    <message>
        <source>Coordinate</source>
        <translation>Quota</translation>
    </message>
    <message>
        <source>Feed and speed</source>
        <translation>Avanzamento e velocità</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Commento</translation>
    </message>
    <message>
        <source>Program line</source>
        <translation>Riga di programma</translation>
    </message>
</context>
<context>
    <name>THistory</name>
    <message>
        <source>The file &quot;%1&quot; is too large for the history.</source>
        <translation>Il file &quot;%1&quot; è troppo grande per la cronologia.</translation>
    </message>
    <message>
        <source>The difference cannot be made</source>
        <translation>Impossibile calcolare le differenze</translation>
    </message>
    <message>
        <source>The repository&apos;s last version cannot be read</source>
        <translation>Impossibile leggere l&apos;ultima versione del repository</translation>
    </message>
    <message>
        <source>A version cannot be read</source>
        <translation>Impossibile leggere una versione</translation>
    </message>
    <message>
        <source>The version cannot be written</source>
        <translation>Impossibile scrivere la versione</translation>
    </message>
    <message>
        <source>The repository&apos;s index cannot be read</source>
        <translation>Impossibile leggere l&apos;indice del repository</translation>
    </message>
    <message>
        <source>The repository&apos;s index cannot be written</source>
        <translation>Impossibile scrivere l&apos;indice del repository</translation>
    </message>
    <message>
        <source>The version cannot be committed</source>
        <translation>Impossibile registrare la versione</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; lies in no git repository.</source>
        <translation>La cartella &quot;%1&quot; non si trova in nessun repository git.</translation>
    </message>
    <message>
        <source>The git repository of &quot;%1&quot; cannot be opened</source>
        <translation>Impossibile aprire il repository git di &quot;%1&quot;</translation>
    </message>
    <message>
        <source>The git repository of &quot;%1&quot; has no work tree.</source>
        <translation>Il repository git di &quot;%1&quot; non ha una cartella di lavoro.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; lies outside the repository &quot;%2&quot;.</source>
        <translation>Il file &quot;%1&quot; si trova fuori dal repository &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>There is no version &quot;%1&quot;.</source>
        <translation>Non esiste la versione &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The history cannot be read</source>
        <translation>Impossibile leggere la cronologia</translation>
    </message>
    <message>
        <source>The version %1 holds no file &quot;%2&quot;.</source>
        <translation>La versione %1 non contiene il file &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; cannot be written: %2</source>
        <translation>Impossibile scrivere il file &quot;%1&quot;: %2</translation>
    </message>
</context>
<context>
    <name>THistoryPush</name>
    <message>
        <source>The token file &quot;%1&quot; cannot be read: %2</source>
        <translation>Impossibile leggere il file del token &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>The repository cannot be opened</source>
        <translation>Impossibile aprire il repository</translation>
    </message>
    <message>
        <source>The remote repository &quot;%1&quot; cannot be used</source>
        <translation>Impossibile usare il repository remoto &quot;%1&quot;</translation>
    </message>
    <message>
        <source>The history cannot be pushed to &quot;%1&quot;</source>
        <translation>Impossibile inviare la cronologia a &quot;%1&quot;</translation>
    </message>
    <message>
        <source>The history cannot be pushed to &quot;%1&quot;: %2</source>
        <translation>Impossibile inviare la cronologia a &quot;%1&quot;: %2</translation>
    </message>
</context>
<context>
    <name>TLanguage</name>
    <message>
        <source>Language file %1, line %2: &quot;%3&quot;: %4</source>
        <translation>File di lingua %1, riga %2: &quot;%3&quot;: %4</translation>
    </message>
</context>
<context>
    <name>TLngText</name>
    <message>
        <source>The text &quot;%1&quot; has more placeholders than values.</source>
        <translation>Il testo &quot;%1&quot; ha più segnaposto che valori.</translation>
    </message>
    <message>
        <source>The text &quot;%1&quot; has a &quot;%&quot; at position %2 that starts no placeholder.</source>
        <translation>Il testo &quot;%1&quot; ha un &quot;%&quot; in posizione %2 che non apre alcun segnaposto.</translation>
    </message>
    <message>
        <source>The text &quot;%1&quot; has more values than placeholders.</source>
        <translation>Il testo &quot;%1&quot; ha più valori che segnaposto.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a whole number.</source>
        <translation>&quot;%1&quot; non è un numero intero.</translation>
    </message>
</context>
<context>
    <name>TLocalComPort</name>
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
        <source>the device went away (unplugged, switched off, or its other end closed)</source>
        <translation>il dispositivo non c&apos;è più (scollegato, spento, o chiuso dall&apos;altro capo)</translation>
    </message>
    <message>
        <source>The serial port &quot;%1&quot; stopped working: %2</source>
        <translation>La porta seriale &quot;%1&quot; ha smesso di funzionare: %2</translation>
    </message>
</context>
<context>
    <name>TMachineServer</name>
    <message>
        <source>The machine does not store what it punches: kept under its temporary name.</source>
        <translation>La macchina non memorizza ciò che perfora: conservato con il nome temporaneo.</translation>
    </message>
    <message>
        <source>The send was stopped.</source>
        <translation>L&apos;invio è stato interrotto.</translation>
    </message>
    <message numerus="yes">
        <source>%n byte(s) punched while the answer waited were dropped.</source>
        <translation>
            <numerusform>%n byte perforato mentre la risposta attendeva è stato scartato.</numerusform>
            <numerusform>%n byte perforati mentre la risposta attendeva sono stati scartati.</numerusform>
        </translation>
    </message>
    <message>
        <source>the folder &quot;%1&quot; cannot be written: %2</source>
        <translation>la cartella &quot;%1&quot; non può essere scritta: %2</translation>
    </message>
    <message numerus="yes">
        <source>%n receive(s) brought nothing but tape feed or flow control: no program.</source>
        <translation>
            <numerusform>%n ricezione ha portato solo avanzamento nastro o controllo di flusso: nessun programma.</numerusform>
            <numerusform>%n ricezioni hanno portato solo avanzamento nastro o controllo di flusso: nessun programma.</numerusform>
        </translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; of the machine is missing: the machine stores and sends nothing until it is there.</source>
        <translation>La cartella &quot;%1&quot; della macchina manca: la macchina non salva e non invia nulla finché non c&apos;è.</translation>
    </message>
    <message>
        <source>disk: %1</source>
        <translation>disco: %1</translation>
    </message>
    <message>
        <source>port gone: %1</source>
        <translation>porta persa: %1</translation>
    </message>
    <message>
        <source>idle time before the end code</source>
        <translation>tempo di inattività prima del codice di fine</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>interrotto</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; cannot be made.</source>
        <translation>La cartella &quot;%1&quot; non può essere creata.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; cannot be moved aside to &quot;%2&quot;.</source>
        <translation>Il file &quot;%1&quot; non può essere spostato in &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>The program received cannot take the name &quot;%1&quot;.</source>
        <translation>Il programma ricevuto non può prendere il nome &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>A program that is not whole (%1) cannot be kept apart: it stays as it is.</source>
        <translation>Un programma non completo (%1) non può essere messo da parte: resta dov&apos;è.</translation>
    </message>
    <message>
        <source>left by an earlier run</source>
        <translation>lasciato da un&apos;esecuzione precedente</translation>
    </message>
    <message numerus="yes">
        <source>%n byte(s) punched while the answer was sent were dropped.</source>
        <translation>
            <numerusform>%n byte perforato mentre la risposta veniva inviata è stato scartato.</numerusform>
            <numerusform>%n byte perforati mentre la risposta veniva inviata sono stati scartati.</numerusform>
        </translation>
    </message>
    <message>
        <source>The program being punched is larger than %1 MB: the rest of it is dropped.</source>
        <translation>Il programma in perforazione è più grande di %1 MB: il resto viene scartato.</translation>
    </message>
    <message numerus="yes">
        <source>%n byte(s) punched outside a program were dropped: line noise, or a program without its start code.</source>
        <translation>
            <numerusform>%n byte perforato fuori da un programma è stato scartato: disturbo sulla linea, o un programma senza il suo codice di inizio.</numerusform>
            <numerusform>%n byte perforati fuori da un programma sono stati scartati: disturbo sulla linea, o un programma senza il suo codice di inizio.</numerusform>
        </translation>
    </message>
    <message>
        <source>larger than %1 MB</source>
        <translation>più grande di %1 MB</translation>
    </message>
    <message>
        <source>The old backup cannot be removed.</source>
        <translation>La vecchia copia di riserva non può essere eliminata.</translation>
    </message>
    <message numerus="yes">
        <source>%n line(s) added</source>
        <translation>
            <numerusform>%n riga aggiunta</numerusform>
            <numerusform>%n righe aggiunte</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n removed</source>
        <translation>
            <numerusform>%n tolta</numerusform>
            <numerusform>%n tolte</numerusform>
        </translation>
    </message>
    <message>
        <source>The file as found cannot be kept in the history, a backup is made: %1</source>
        <translation>Il file trovato non può essere conservato nella cronologia, ne viene fatta una copia datata: %1</translation>
    </message>
    <message numerus="yes">
        <source>%1 (tried again in %n s)</source>
        <translation>
            <numerusform>%1 (nuovo tentativo tra %n s)</numerusform>
            <numerusform>%1 (nuovo tentativo tra %n s)</numerusform>
        </translation>
    </message>
    <message>
        <source>The program is stored, but not yet in the history (the next program takes it there): %1</source>
        <translation>Il programma è salvato, ma non ancora nella cronologia (il prossimo programma ve lo porta): %1</translation>
    </message>
</context>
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
        <source>number of lines to remove on receiving</source>
        <translation>numero di righe da eliminare in ricezione</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; became shorter while it was being sent: it ended after %2 of its %3 bytes.</source>
        <translation>Il file &quot;%1&quot; si è accorciato durante l&apos;invio: è finito dopo %2 dei suoi %3 byte.</translation>
    </message>
    <message>
        <source>The %1 &quot;%2&quot; of the machine &quot;%3&quot; is not a character code (0 to 255).</source>
        <translation>Il valore &quot;%2&quot; (%1) della macchina &quot;%3&quot; non è un codice di carattere (da 0 a 255).</translation>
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
    <name>TPCPanel</name>
    <message>
        <source>Error</source>
        <translation>Errore</translation>
    </message>
    <message>
        <source>New folder</source>
        <translation>Nuova cartella</translation>
    </message>
    <message>
        <source>Cannot create the folder</source>
        <translation>Impossibile creare la cartella</translation>
    </message>
    <message>
        <source>Drive &quot;%1&quot; not available</source>
        <translation>Unità &quot;%1&quot; non disponibile</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Avviso</translation>
    </message>
    <message>
        <source>Delete: %1</source>
        <translation>Eliminare : %1</translation>
    </message>
    <message>
        <source>Cannot delete the folder.
The folder is not empty or is protected.</source>
        <translation>Impossibile eliminare la cartella.
Cartella non vuota o protetta.</translation>
    </message>
    <message>
        <source>Cannot delete the file.</source>
        <translation>Impossibile eliminare il file.</translation>
    </message>
    <message>
        <source>Drive selection</source>
        <translation>Selezione disco</translation>
    </message>
    <message>
        <source>Parent folder</source>
        <translation>Cartella superiore</translation>
    </message>
    <message>
        <source>Create a new folder</source>
        <translation>Crea nuova cartella</translation>
    </message>
    <message>
        <source>Shows the items as large icons.</source>
        <translation>Visualizza gli elementi usando icone grandi.</translation>
    </message>
    <message>
        <source>Shows the items as small icons.</source>
        <translation>Visualizza gli elementi usando icone piccole.</translation>
    </message>
    <message>
        <source>Shows the items as a list.</source>
        <translation>Visualizza gli elementi in forma di elenco.</translation>
    </message>
    <message>
        <source>Shows the details of each item.</source>
        <translation>Visualizza i dettagli per ogni elemento della finestra.</translation>
    </message>
    <message>
        <source>Refreshes the list of files.</source>
        <translation>Aggiorna la visualizzazione della finestra dei files.</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Visualizza</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aggiorna</translation>
    </message>
    <message>
        <source>Reads the current folder again.</source>
        <translation>Legge il contenuto della cartella corrente.</translation>
    </message>
    <message>
        <source>Shows the selected file.</source>
        <translation>Visualizza il file selezionato.</translation>
    </message>
    <message>
        <source>History...</source>
        <translation>Cronologia...</translation>
    </message>
    <message>
        <source>Shows the versions of the selected file and what changed.</source>
        <translation>Mostra le versioni del file selezionato e cosa è cambiato.</translation>
    </message>
</context>
<context>
    <name>TPortCheck</name>
    <message>
        <source>The port &quot;%s&quot; is held by this program: it serves the machine %s on it. Stop serving it before sending or receiving by hand on this port.</source>
        <translation>La porta &quot;%s&quot; è occupata da questo programma: vi serve la macchina %s. Fermare il servizio prima di trasmettere o ricevere a mano su questa porta.</translation>
    </message>
    <message>
        <source>The port &quot;%s&quot; is the console of this computer: it carries the system&apos;s messages, never a CNC.
Use it all the same?</source>
        <translation>La porta &quot;%s&quot; è la console di questo computer: porta i messaggi del sistema, mai un CN.
Usarla lo stesso?</translation>
    </message>
</context>
<context>
    <name>TReplaceDialog</name>
    <message>
        <source>Replace</source>
        <translation>Sostituisci</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>&amp;Sostituisci</translation>
    </message>
    <message>
        <source>Replace &amp;All</source>
        <translation>Sostituisci t&amp;utto</translation>
    </message>
    <message>
        <source>Fi&amp;nd what:</source>
        <translation>T&amp;rova:</translation>
    </message>
    <message>
        <source>Re&amp;place with:</source>
        <translation>Sostituisci &amp;con:</translation>
    </message>
</context>
<context>
    <name>TSearchDialog</name>
    <message>
        <source>Match &amp;case</source>
        <translation>&amp;Maiuscole/minuscole</translation>
    </message>
    <message>
        <source>Whole &amp;words only</source>
        <translation>Solo parole &amp;intere</translation>
    </message>
    <message>
        <source>&amp;Find Next</source>
        <translation>&amp;Trova successivo</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
</context>
<context>
    <name>TServedMachine</name>
    <message>
        <source>The machine &quot;%1&quot; is not in the store %2.</source>
        <translation>La macchina &quot;%1&quot; non è nell&apos;archivio %2.</translation>
    </message>
</context>
<context>
    <name>TServerFront</name>
    <message>
        <source>Ser&amp;ver...</source>
        <translation>&amp;Server...</translation>
    </message>
    <message>
        <source>Served: %1</source>
        <translation>In servizio: %1</translation>
    </message>
    <message numerus="yes">
        <source>Served: %n machine(s)</source>
        <translation>
            <numerusform>In servizio: %n macchina</numerusform>
            <numerusform>In servizio: %n macchine</numerusform>
        </translation>
    </message>
    <message>
        <source>Click to open the server view.</source>
        <translation>Fai clic per aprire la finestra del server.</translation>
    </message>
    <message numerus="yes">
        <source>%n machine(s) are being served; stop serving and quit?</source>
        <translation>
            <numerusform>%n macchina è servita; smettere di servirla e uscire?</numerusform>
            <numerusform>%n macchine sono servite; smettere di servirle e uscire?</numerusform>
        </translation>
    </message>
    <message>
        <source>The machine &quot;%1&quot; is in use by a transfer of the window: wait for its end, or disconnect it, before serving it.</source>
        <translation>La macchina &quot;%1&quot; è impegnata da un trasferimento della finestra: attendine la fine, o disconnettila, prima di servirla.</translation>
    </message>
    <message>
        <source>The machine &quot;%s&quot; is being served; stop serving it before sending or receiving by hand.</source>
        <translation>La macchina &quot;%s&quot; è servita dal server; smetti di servirla prima di inviare o ricevere a mano.</translation>
    </message>
</context>
<context>
    <name>TServerTableModel</name>
    <message numerus="yes">
        <source>%Ln byte(s)</source>
        <translation>
            <numerusform>%Ln byte</numerusform>
            <numerusform>%Ln byte</numerusform>
        </translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>fermo</translation>
    </message>
    <message>
        <source>open</source>
        <translation>aperto</translation>
    </message>
    <message>
        <source>receiving</source>
        <translation>in ricezione</translation>
    </message>
    <message>
        <source>sending</source>
        <translation>in invio</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>in attesa</translation>
    </message>
    <message>
        <source>error</source>
        <translation>errore</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>sì</translation>
    </message>
    <message>
        <source>no</source>
        <translation>no</translation>
    </message>
    <message>
        <source>Machine</source>
        <translation>Macchina</translation>
    </message>
    <message>
        <source>Served</source>
        <translation>Servita</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Stato</translation>
    </message>
    <message>
        <source>Transfer</source>
        <translation>Trasferimento</translation>
    </message>
    <message>
        <source>Last program</source>
        <translation>Ultimo programma</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Ora</translation>
    </message>
    <message>
        <source>Last error</source>
        <translation>Ultimo errore</translation>
    </message>
    <message>
        <source>request refused: %1</source>
        <translation>richiesta rifiutata: %1</translation>
    </message>
    <message>
        <source>request %1 refused: %2</source>
        <translation>richiesta %1 rifiutata: %2</translation>
    </message>
    <message>
        <source>%1 incomplete: %2</source>
        <translation>%1 incompleto: %2</translation>
    </message>
    <message>
        <source>%1 unchanged</source>
        <translation>%1 invariato</translation>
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
        <translation>&amp;Avvia</translation>
    </message>
    <message>
        <source>Serve the selected machines</source>
        <translation>Servi le macchine selezionate</translation>
    </message>
    <message>
        <source>Start &amp;all</source>
        <translation>Avvia &amp;tutte</translation>
    </message>
    <message>
        <source>Serve every machine marked to be served</source>
        <translation>Servi ogni macchina indicata come servita</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>&amp;Ferma</translation>
    </message>
    <message>
        <source>Stop serving the selected machines</source>
        <translation>Smetti di servire le macchine selezionate</translation>
    </message>
    <message>
        <source>Stop a&amp;ll</source>
        <translation>Ferma t&amp;utte</translation>
    </message>
    <message>
        <source>Stop serving every machine</source>
        <translation>Smetti di servire ogni macchina</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Chiudi</translation>
    </message>
    <message>
        <source>Select in the list the machines to serve.</source>
        <translation>Seleziona nell&apos;elenco le macchine da servire.</translation>
    </message>
    <message>
        <source>No machine is marked as served: mark one so in its configuration, or select machines in the list and press Start.</source>
        <translation>Nessuna macchina è indicata come servita: indicane una nella sua configurazione, oppure seleziona le macchine nell&apos;elenco e premi Avvia.</translation>
    </message>
    <message>
        <source>A transfer is under way on %1; stop it and stop serving?</source>
        <translation>È in corso un trasferimento su %1; interromperlo e smettere di servire?</translation>
    </message>
</context>
<context>
    <name>TShopHttp</name>
    <message>
        <source>The web page cannot listen on %1 port %2: %3</source>
        <translation>La pagina web non può restare in ascolto su %1 porta %2: %3</translation>
    </message>
</context>
<context>
    <name>TShopMqtt</name>
    <message>
        <source>The MQTT client cannot be set up.</source>
        <translation>Il client MQTT non può essere preparato.</translation>
    </message>
    <message>
        <source>The MQTT CA file %1 cannot be used: %2</source>
        <translation>Il file CA MQTT %1 non può essere usato: %2</translation>
    </message>
</context>
<context>
    <name>TShopPage</name>
    <message>
        <source>Latest events</source>
        <translation>Ultimi eventi</translation>
    </message>
    <message>
        <source>bytes</source>
        <translation>byte</translation>
    </message>
    <message>
        <source>bytes/s</source>
        <translation>byte/s</translation>
    </message>
    <message>
        <source>Sending</source>
        <translation>Invio</translation>
    </message>
    <message>
        <source>Receiving</source>
        <translation>Ricezione</translation>
    </message>
    <message>
        <source>No program yet</source>
        <translation>Ancora nessun programma</translation>
    </message>
    <message>
        <source>This server asks for its access token:</source>
        <translation>Questo server chiede il suo token di accesso:</translation>
    </message>
    <message>
        <source>no valid access token</source>
        <translation>nessun token di accesso valido</translation>
    </message>
    <message>
        <source>Updated</source>
        <translation>Aggiornato</translation>
    </message>
    <message>
        <source>The server cannot be reached</source>
        <translation>Il server non è raggiungibile</translation>
    </message>
    <message>
        <source>error</source>
        <translation>errore</translation>
    </message>
    <message>
        <source>Stored</source>
        <translation>Salvato</translation>
    </message>
    <message>
        <source>Sent</source>
        <translation>Inviato</translation>
    </message>
    <message>
        <source>Incomplete</source>
        <translation>Incompleto</translation>
    </message>
    <message>
        <source>Request refused</source>
        <translation>Richiesta rifiutata</translation>
    </message>
    <message>
        <source>opened</source>
        <translation>aperto</translation>
    </message>
    <message>
        <source>received</source>
        <translation>ricevuto</translation>
    </message>
    <message>
        <source>stored</source>
        <translation>salvato</translation>
    </message>
    <message>
        <source>backup</source>
        <translation>copia di riserva</translation>
    </message>
    <message>
        <source>incomplete</source>
        <translation>incompleto</translation>
    </message>
    <message>
        <source>request</source>
        <translation>richiesta</translation>
    </message>
    <message>
        <source>sent</source>
        <translation>inviato</translation>
    </message>
    <message>
        <source>refused</source>
        <translation>rifiutato</translation>
    </message>
    <message>
        <source>closed</source>
        <translation>chiuso</translation>
    </message>
    <message>
        <source>en</source>
        <comment>the language code of these texts</comment>
        <translation>it</translation>
    </message>
    <message>
        <source>Unchanged</source>
        <translation>Invariato</translation>
    </message>
    <message>
        <source>unchanged</source>
        <translation>invariato</translation>
    </message>
</context>
<context>
    <name>TShopServer</name>
    <message numerus="yes">
        <source>Too many open files: the machine is not served (%n machine(s) are served; raise the open-file limit).</source>
        <translation>
            <numerusform>Troppi file aperti: la macchina non è servita (%n macchina è servita; alzare il limite dei file aperti).</numerusform>
            <numerusform>Troppi file aperti: la macchina non è servita (%n macchine sono servite; alzare il limite dei file aperti).</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TShopView</name>
    <message>
        <source>The file %1 cannot be read: %2</source>
        <translation>Il file %1 non può essere letto: %2</translation>
    </message>
    <message>
        <source>The file %1 is no small regular file.</source>
        <translation>Il file %1 non è un piccolo file regolare.</translation>
    </message>
    <message>
        <source>The file %1 must belong to the server&apos;s user and be readable by no one else (chmod 600).</source>
        <translation>Il file %1 deve appartenere all&apos;utente del server e non essere leggibile da nessun altro (chmod 600).</translation>
    </message>
    <message>
        <source>The file %1 holds no token on its first line.</source>
        <translation>Il file %1 non contiene un token nella prima riga.</translation>
    </message>
    <message>
        <source>The web page needs [ADDRESS:]PORT, not &quot;%1&quot;.</source>
        <translation>La pagina web richiede [INDIRIZZO:]PORTA, non &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no IP address.</source>
        <translation>&quot;%1&quot; non è un indirizzo IP.</translation>
    </message>
    <message>
        <source>The web page listens on %1, beyond this computer: it needs an access token (--http-token-file).</source>
        <translation>La pagina web è in ascolto su %1, oltre questo computer: richiede un token di accesso (--http-token-file).</translation>
    </message>
    <message>
        <source>A CA file is for mqtts:// addresses.</source>
        <translation>Un file CA è per gli indirizzi mqtts://.</translation>
    </message>
    <message>
        <source>A request from %1 to the web page had a wrong access token.</source>
        <translation>Una richiesta da %1 alla pagina web aveva un token di accesso errato.</translation>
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
        <translation>È in corso una trasmissione. Interromperla e chiudere la finestra?</translation>
    </message>
    <message>
        <source>%1 left</source>
        <translation>mancano %1</translation>
    </message>
    <message>
        <source>Select in the list of the PC the files to send (folders are not sent).</source>
        <translation>Selezionare nella lista del PC i file da inviare (le cartelle non si inviano).</translation>
    </message>
    <message>
        <source>All files (*.*)</source>
        <translation>Tutti i files (*.*)</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>Files di testo (*.txt)</translation>
    </message>
    <message>
        <source>ISO files (*.iso)</source>
        <translation>Files ISO (*.iso)</translation>
    </message>
    <message>
        <source>The program was received, but its history keeps no version of it: %1</source>
        <translation>Il programma è stato ricevuto, ma la sua cronologia non ne conserva una versione: %1</translation>
    </message>
</context>
<context>
    <name>TextFile</name>
    <message>
        <source>it is a folder, not a regular file</source>
        <translation>è una cartella, non un file normale</translation>
    </message>
    <message>
        <source>it is a FIFO, not a regular file</source>
        <translation>è una FIFO, non un file normale</translation>
    </message>
    <message>
        <source>it is a character device, not a regular file</source>
        <translation>è un dispositivo a caratteri, non un file normale</translation>
    </message>
    <message>
        <source>it is a block device, not a regular file</source>
        <translation>è un dispositivo a blocchi, non un file normale</translation>
    </message>
    <message>
        <source>it is a socket, not a regular file</source>
        <translation>è un socket, non un file normale</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>non è un file normale</translation>
    </message>
    <message>
        <source>The character &quot;%1&quot; (U+%2) of &quot;%3&quot; cannot be stored in a Windows-1252 file.</source>
        <translation>Il carattere &quot;%1&quot; (U+%2) di &quot;%3&quot; non può essere salvato in un file Windows-1252.</translation>
    </message>
    <message>
        <source>Cannot read the file &quot;%1&quot;: %2.</source>
        <translation>Impossibile leggere il file &quot;%1&quot;: %2.</translation>
    </message>
    <message>
        <source>Cannot read the file &quot;%1&quot;: at %2 bytes it is too large for a data file of this program (at most %3).</source>
        <translation>Impossibile leggere il file &quot;%1&quot;: con %2 byte è troppo grande per un file di dati di questo programma (al massimo %3).</translation>
    </message>
    <message>
        <source>Cannot write the file &quot;%1&quot;: %2.</source>
        <translation>Impossibile scrivere il file &quot;%1&quot;: %2.</translation>
    </message>
</context>
</TS>
