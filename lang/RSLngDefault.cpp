/*
 * Builds the default language file from two constant tables: kHeader gives the inner text of the
 * opening comment block, and kCatalogue gives the section titles and numbered entries in file
 * order. DefaultLanguageLines turns both into file lines and frames every comment content through
 * CommentLine, so each comment line has the same width. WriteDefaultLanguageFile hands those lines
 * to TextFile::writeLines at a path in the program folder, reusing the spelling of an Italiano
 * file that is already there.
 */
#include "lang/RSLngDefault.h"

#include "lang/RSLng.h"
#include "platform/Folders.h"
#include "platform/TextFile.h"

#include <QString>

#include <array>

namespace
{

// The inside of the header's comment lines, between the dash lines that open and close it.
constexpr auto kHeader = std::to_array<const char16_t *>({
    u" File di linguaggio Vespira V1.2",
    u" Italiano",
    u"",
    u" Pour créer d'autres langues, copier ce fichier en le renommant du nom de la",
    u" langue mais en gardant l'extension LNG",
    u" Exemple: pour l'anglais le fichier s'appelera English.LNG",
    u"",
    u" Les passages entre { et } sont des commentaires.",
    u" Ne pas modifier les lignes avant le #.",
    u" Traduire tout ce qui se trouve après #.",
    u" Le & précède la lettre de raccourci clavier que l'on obtiendra avec Alt",
    u" %s représente une chaîne qui sera insérée",
    u" \\n réalise un retour à la ligne",
});

// The catalogue in file order. Number 0 opens a section and carries its title. Trailing blanks
// are part of the texts as written, although the loader drops them.
struct TCatalogueLine {
    // Zero marks a section title; any other value is written as the entry's number, so 1..999
    // reach main-window elements and numbers above 1000 land in the table once the file is loaded.
    int Number;
    // Points at a UTF-16 literal with static storage, which lets the whole table stay constexpr; a
    // doubled backslash in a literal writes the two characters backslash and n, which FillText
    // later turns into a line break.
    const char16_t *Text;
};

// Numbers rise through the whole table, with gaps such as 2..8 and 1071..1080 that this file never
// sets, so a load leaves those numbers as the table loaded before held them. Each text with a
// placeholder holds exactly one "%s".
constexpr auto kCatalogue = std::to_array<TCatalogueLine>({
    {0, u"Menu principale"},
    {1, u"&File"},
    {9, u"E&sci"},
    {10, u"Uscita dal programma."},
    {11, u"&Opzioni"},
    {12, u"&Configurazione macchina..."},
    {13, u"Setup configurazione macchina."},
    {14, u"&Lingua"},
    {15, u"Permette di scegliere la lingua di visualizzazione."},
    {16, u"&Preferenze..."},
    {17, u"Permette di salvare le impostazioni correnti all'uscita del programma."},
    {21, u"&Aiuto"},
    {22, u"&Contenuto"},
    {23, u"Aiuto del programma."},
    {24, u"&Ricerca"},
    {25, u"Ricerca nella guida del programma."},
    {26, u"&Info..."},
    {27, u"Informazioni sul programma."},
    {0, u"Pannello sinistro"},
    {101, u"PC"},
    {102, u"Selezione disco"},
    {103, u"Cartella superiore"},
    {104, u"Crea nuova cartella"},
    {105, u"Visualizza gli elementi usando icone piccole."},
    {106, u"Visualizza gli elementi in forma di elenco."},
    {107, u"Visualizza i dettagli per ogni elemento della finestra."},
    {108, u"Aggiorna la visualizzazione della finestra dei files."},
    {111, u"Nome"},
    {112, u"Dimensione"},
    {113, u"Data"},
    {114, u"Collegato"},
    {115, u"Visualizza gli elementi usando icone grandi."},
    {0, u"Menu popup pannello sinistro"},
    {201, u"Aggiorna"},
    {202, u"Legge il contenuto della cartella corrente."},
    {203, u"Visualizza"},
    {204, u"Visualizza il file selezionato."},
    {0, u"Pannello destro"},
    {301, u"Macchina CN"},
    {302, u"Macchina &collegata :"},
    {303, u"Selezione della macchina da collegare."},
    {304, u"Permette di configurare le trasmissioni."},
    {305, u"Sequenza operazioni :"},
    {306, u"Lista delle operazioni"},
    {307, u"&Ricevi"},
    {308, u"Predispone il PC per ricevere un file dal CN."},
    {309, u"&Invia"},
    {310, u"Predispone il PC all'invio di un file verso il CN."},
    {311, u"Annulla"},
    {312, u"Arresto comunicazione in corso."},
    {313, u"Caratteri trasmessi:"},
    {314, u"Disconnesso"},
    {315, u"Macchina disconnessa (porta seriale chiusa)"},
    {0, u"Pannello di configurazione"},
    {1001, u"Configuratione"},
    {1002, u"Nome configurazione:"},
    {1003, u"Configurazione da visualizzare."},
    {1004, u"&Ok"},
    {1005, u"Applica le modifiche."},
    {1006, u"Annulla"},
    {1007, u"Annulla le modifiche senza salvarle."},
    {1008, u"&Salva"},
    {1009, u"Salva la configurazione corrente."},
    {1010, u"Generale"},
    {1011, u"Cartella di lavoro"},
    {1012, u"Cartella di lavoro."},
    {1013, u"Selezione cartella"},
    {1014, u"Inizio e fine della trasmissione."},
    {1015, u"Codice di inizio: "},
    {1016, u"Codice di inizio trasmissione."},
    {1017, u"Scelta del codice di inizio."},
    {1018, u"Codice di fine: "},
    {1019, u"Codice di fine trasmissione."},
    {1020, u"Scelta del codice di fine."},
    {1021, u"Porta seriale"},
    {1022, u"Codifica: "},
    {1023,
     u"Scelta della codifica usata. ISO = 7 bits, parità pari     EIA = 8 bits senza parità."},
    {1024, u"senza"},
    {1025, u"Porta: "},
    {1026, u"Scelta porta seriale."},
    {1027, u"Velocità: "},
    {1028, u"Scelta della velocità."},
    {1029, u"Parità: "},
    {1030, u"Scelta della parità."},
    {1031, u"senza"},
    {1032, u"pari"},
    {1033, u"dispari"},
    {1034, u"Bits di dati: "},
    {1035, u"Scelta del numero di bits di dati."},
    {1036, u"Bits di stop: "},
    {1037, u"Scelta del numero dei bits di stop."},
    {1038, u"Controllo di flusso: "},
    {1039, u"Scelta del controllo di flusso."},
    {1040, u"senza"},
    {1041, u"CTS/RTS"},
    {1042, u"XON/XOFF"},
    {1043, u"Emissione"},
    {1044, u"Numero di caratteri NUL"},
    {1045, u"Inizio della trasmissione: "},
    {1046, u"Numero di caratteri NUL inviati prima della trasmissione."},
    {1047, u"Fine della transmissione: "},
    {1048, u"Numero di caratteri NUL inviati dopo la trasmissione."},
    {1049, u" Preliminari"},
    {1050, u"Messaggio di conferma"},
    {1051, u"Visualizza un messaggio per mettere in CN in ricezione."},
    {1052, u"Numero di linee da eliminare: "},
    {1053, u"Numero di linee da eliminare prima di trasmettere."},
    {1054, u"Ricerca inizio/fine"},
    {1055, u"Ricerca il codice di trasmissione prima di trasmettere."},
    {1056, u"Lascia la porta seriale aperta"},
    {1057, u"Lascia la porta seriale aperta dopo la trasmissione. Necessario per alcuni CN (Moxa "
           u"per esempio)."},
    {1058, u"Ricezione"},
    {1059, u" Preliminari"},
    {1060, u"Numero di linee da eliminare: "},
    {1061, u"Numero di linee da eliminare prima di registrare i dati ricevuti."},
    {1062, u"Ricerca inizio/fine"},
    {1063, u"Ricerca il codice di trasmissione prima di registrare i dati ricevuti."},
    {1064, u"Codice trasmissione"},
    {1065, u"Codice di richiesta trasmissione"},
    {1066, u"Scelta del codice di richiesta trasmissione."},
    {1067, u"Attesa richiesta trasmissione"},
    {1068, u"Attesa del codice di richiesta trasmissione."},
    {1069, u"Richiesta trasmissione"},
    {1070, u"Invio del codice di richiesta trasmissione."},
    {0, u"Menu contestuale pannello di configurazione"},
    {1081, u"&Nuovo"},
    {1082, u"&Copia"},
    {1083, u"&Elimina"},
    {1084, u"&Esporta..."},
    {1085, u"&Importa..."},
    {0, u"Pannello nome configurazione"},
    {1101, u"Selezione nome"},
    {1102, u"Nome configurazione:"},
    {1103, u"&OK"},
    {1104, u"Accetta il nome corrente."},
    {1105, u"A&nnulla"},
    {1106, u"Annulla le modifiche."},
    {1107, u"NuovoNome"},
    {0, u"Pannello gestione cartella"},
    {1111, u"Nome cartella"},
    {1112, u"Cartella selezionata: "},
    {1113, u"&Ok"},
    {1114, u"Conferma la cartella selezionata"},
    {1115, u"A&nnulla"},
    {1116, u"Cancella la selezione"},
    {1117, u"Crea cartella"},
    {1118, u"Crea una nuova cartella quì"},
    {1119, u"Crea una nuova sotto-cartella."},
    {1120, u"Cartella"},
    {1121, u"Impossibile creare la cartella."},
    {0, u"Tabella dei caratteri"},
    {1131, u"Selezionare un carattere"},
    {1132, u"Ok"},
    {1133, u"Conferma la selezione."},
    {1134, u"Annulla"},
    {1135, u"Ignora la selezione."},
    {1136, u"Selezionato: "},
    {0, u"Preferenze"},
    {1141, u"Preferenze"},
    {1142, u"Salva"},
    {1143, u"Salva in uscita: "},
    {1144, u"Linguaggio utilizzato"},
    {1145, u"Macchina utilizzata"},
    {1146, u"Posizione e dimensione finestra."},
    {1147, u"Tipo di visulizzazione lista dei files."},
    {1151, u"Log"},
    {1152, u" Files di log"},
    {1153, u"Attivato"},
    {1154, u"Stato"},
    {1155, u"Cronologia"},
    {1156, u"Codici"},
    {1157, u"Dati"},
    {1158, u"Info"},
    {1159, u" Informazioni"},
    {1160, u"Segnali"},
    {1161, u"Miniature"},
    {1162, u" Miniature"},
    {1163, u"Visualizza"},
    {1164, u"Larghezza (pixels)"},
    {1165, u"Altezza  (pixels)"},
    {0, u"Visualizzatore"},
    {1171, u"Apri un file"},
    {1172, u"Salva il file"},
    {1173, u"Salva il file con nome..."},
    {1174, u"Sola lettura"},
    {1175, u"Esci"},
    {1176, u"Esci dall'editor"},
    {0, u"Messaggi"},
    {1201, u"Errore"},
    {1202, u"Informazione"},
    {1203, u"Conferma"},
    {1204, u"&Ok"},
    {1205, u"&Annulla"},
    {1206, u"&Si"},
    {1207, u"&No"},
    {0, u"Messaggi di configurazione"},
    {1211, u"Il file VESPIRA.CRS è danneggiato!"},
    {1212, u"\"%s\" non è un valore corretto"},
    {1213, u"E' necessario specificare un nome per questa configurazione!"},
    {1214, u"\"%s\" è un nome già utilizzato!"},
    {1215, u"\"%s\" non è un codice valido.\\n Valori validi da 0 a 255!"},
    {1216, u"Vuoi cancellare \"%s\" ?"},
    {1217, u"File di configurazione non valido."},
    {1218, u"Percorso file di configurazione: "},
    {0, u"Messaggi di trasmissione"},
    {1231, u"Predisponi il CNC in ricezione."},
    {1232, u"Impossibile cancellare \"%s\" linee.\\n Il file è troppo piccolo."},
    {1233, u"Il codice \"%s\" non è presente nel file"},
    {1234, u"Trasmissione di: \"%s\""},
    {1235, u"Trasmissione terminata."},
    {1236, u"Trasmissione interrotta!"},
    {1237, u"Ricezione di: \"%s\""},
    {1238, u"Ricezione terminata."},
    {1239, u"Ricezione interrotta!"},
    {1240, u"Caratteri trasmessi: "},
    {0, u"Messaggi di ricezione"},
    {1251, u"Il file \"%s\" è già esistente. Vuoi sovrascriverlo?"},
    {1260, u"Caratteri ricevuti:"},
});

// A comment line is always 78 characters: "{", the content padded with blanks, "}".
QString CommentLine(const QString &Content)
{
    // leftJustified with truncation on pads short content with blanks and cuts long content to 76
    // characters, so no content can widen the line; a content of 40 characters gets 36 blanks
    // before the closing brace.
    return QLatin1Char('{') + Content.leftJustified(76, QLatin1Char(' '), true) + QLatin1Char('}');
}

// Gives "{", 76 dashes and "}", the rule that frames the header and every section title.
QString DashLine()
{
    return CommentLine(QString(76, QLatin1Char('-')));
}

} // namespace

// The header block comes first: a dash line, the 13 header contents and a dash line, then the
// catalogue in table order. The result has 263 lines: 15 for the header, three for each of the 15
// section titles (45) and one for each of the 203 numbered entries.
QStringList DefaultLanguageLines()
{
    QStringList lines;
    // Matches the count worked out above, so the appends below do not need to grow the list.
    lines.reserve(263);
    lines.append(DashLine());
    for (const char16_t *content : kHeader)
        lines.append(CommentLine(QString::fromUtf16(content)));
    lines.append(DashLine());
    for (const TCatalogueLine &line : kCatalogue) {
        // fromUtf16 on a bare char16_t pointer reads up to the terminating null.
        const QString text = QString::fromUtf16(line.Text);
        // A title becomes three comment lines, so every section opens with its own frame; the
        // first section therefore follows the header's closing dash line with a second dash line.
        if (line.Number == 0) {
            lines.append(DashLine());
            // The leading blank sets the title off from the brace, as the header contents begin
            // with a blank of their own; Pannello sinistro becomes "{ Pannello sinistro" padded
            // with blanks to the closing brace.
            lines.append(CommentLine(QLatin1Char(' ') + text));
            lines.append(DashLine());
        } else {
            // The number is zero-padded to four digits before the "#": 9 gives "0009#E&sci" and
            // 1001 gives "1001#Configuratione", so all entry lines line up; the text follows the
            // "#" directly, with no blank between.
            lines.append(QStringLiteral("%1#").arg(line.Number, 4, 10, QLatin1Char('0')) + text);
        }
    }
    return lines;
}

// FindFileIn matches the name without regard to case, so an existing italiano.LNG keeps its
// spelling and is overwritten where it is.
void WriteDefaultLanguageFile()
{
    // A file that names the same language in another spelling is replaced, not doubled.
    // The shared folder of an installed copy is never written.
    QString path = FindFileIn(ProgramFolder(), QStringLiteral("Italiano"), QStringLiteral(".lng"));
    // No file under any spelling, so the name is written as Italiano.lng; the plain concatenation
    // relies on ProgramFolder() ending with "/", the same form FindFileIn is given.
    if (path.isEmpty())
        path = ProgramFolder() + QStringLiteral("Italiano.lng");
    // The lines carry no line ends; writeLines adds them. A failure to write reaches the caller as
    // Error.
    TextFile::writeLines(path, DefaultLanguageLines());
}
