// This file is UTF-8 so that the German twins read naturally here; they are turned
// into the core's ISO-8859-1 bytes as they are registered.
#include "app/TextTables.h"

#include "util/Latin1.h"

namespace app {

namespace {

// A row pairs the exact English key with its German twin; each twin in these tables ends in a
// single "@" with nothing after it.
struct TextPair {
    const char* english;
    const char* germanTwin; // UTF-8 here, every character within ISO-8859-1
};

// Taking the array by reference keeps its length N in the type, so the loop covers exactly the
// rows of the table passed and no count is kept beside it.
template <std::size_t N>
void RegisterAll(CTranslator& translator, const TextPair (&pairs)[N])
{
    // Rows are registered in table order and a later key replaces an earlier one. Within a table
    // the last row for a key wins, and between tables the one registered last wins. Only the twin
    // is converted to ISO-8859-1; the English key is used as written, so it must match the
    // caller's literal byte for byte.
    for (const TextPair& pair : pairs)
        translator.RegisterText(pair.english, util::Latin1FromUtf8(pair.germanTwin));
}

// Keys are matched exactly, including "&" and "&&", trailing blanks as in "Images " and final dots
// or colons. Each twin keeps its key's placeholders (%d, %s, %1, %2) in the same number and order,
// so the same arguments fill either text. "Loading image %d of %d" is also in kUpdateTexts with
// the same twin, so the order in which the two tables are registered does not change it. "Cancel"
// and "&Cancel" are distinct keys.
constexpr TextPair kDialogTexts[] = {
    // Control labels and help texts, in the order the dialogs register them.
    {"&Close", "&Schließen@"},
    {"&About...", "&Info über...@"},
    {"&Download images...", "&Bilder herunterladen...@"},
    {"S&et as wallpaper", "&Desktopmotiv setzen@"},
    {"&Settings...", "&Einstellungen...@"},
    {"&Preview", "&Vorschau@"},
    {"Concept, Programming && Artwork:", "Konzept, Programmierung && Graphik:@"},
    {"Editorial office:", "Redaktion:@"},
    {"Formula 1 info on the net:", "Formel-1-Infos im Netz:@"},
    {"Settings...", "Einstellungen...@"},
    {"Common", "Allgemein@"},
    {"Newsflash", "Nachrichten / Wetter@"},
    {"Images", "Bilder@"},
    {"Wallpaper", "Hintergundbild@"},
    {"Show every image", "Zeige jedes Foto@"},
    {"Seconds", "Sekunden@"},
    {"Show images in random order", "Zeige Bilder in Zufallsreihenfolge@"},
    {"Show image description", "Bildbeschreibung@"},
    {"Do not play any sounds", "Keine Klänge abspielen@"},
    {"Do not connect to the internet if I am offline", "Keine Internetverbindung aufbauen falls ich offline bin@"},
    {"Tick this option if you do not want to be bothered with sound.",
     "Aktivieren sie diese Option, falls sie keinen Sound wünschen.@"},
    {"Sets the duration an image will be displayed.", "Setzt die Anzeigedauer der Bilder in Sekunden.@"},
    {"Show images in random order.", "Bilder werden in einer zufälligen Reihenfolge angezeigt.@"},
    {"Show an image description in the right bottom corner of the current image.",
     "Blendet eine Bildbeschreibung am unteren rechten Rand der Bilder ein.@"},
    {"Start the screen saver after", "Bildschirmschoner nach@"},
    {"minutes of inactivity", "Minuten Inaktivität starten@"},
    {"Fill wide screens", "Breite Bildschirme füllen@"},
    {"Other monitors:", "Weitere Monitore:@"},
    {"Black", "Schwarz@"},
    {"Their own slideshow", "Eigene Diashow@"},
    {"The same picture", "Dasselbe Bild@"},
    {"Reduce motion:", "Bewegung reduzieren:@"},
    {"Follow the desktop", "Wie der Desktop@"},
    {"On", "Ein@"},
    {"Off", "Aus@"},
    {"Show the time", "Uhrzeit anzeigen@"},
    {"The program zandoro-idle, which starts the screen saver after inactivity, is not installed beside "
     "this program or on the search path.",
     "Das Programm zandoro-idle, das den Bildschirmschoner nach Inaktivität startet, ist weder neben diesem "
     "Programm noch im Suchpfad installiert.@"},
    {"The autostart entry of zandoro-idle could not be written or removed.",
     "Der Autostart-Eintrag von zandoro-idle konnte nicht geschrieben oder entfernt werden.@"},
    {"The autostart entry of zandoro-idle is written, but the program did not start. It starts with your next "
     "login.",
     "Der Autostart-Eintrag von zandoro-idle ist geschrieben, aber das Programm ist nicht gestartet. Es startet "
     "bei Ihrer nächsten Anmeldung.@"},
    {"Do not show any newsflash", "Nachrichteneinblendungen nicht anzeigen@"},
    {"Do not show any news on the bottom of the screen saver.",
     "Unterdrückt die Anzeige der Ticker und Wettereinblendungen am unteren rechten Rand des Bildschirms.@"},
    {"Adjust the frequency newsflash will be updated.",
     "Geben sie hier die Aktualisierungshäufigkeit der Nachrichten an.@"},
    {"Updated occurs every", "Aktualisierung erfolgt alle@"},
    {"Images ", "Bilddaten @"},
    {"Database ", "Datenbank @"},
    {"Do not download images automatic", "Bilder nicht automatisch herunterladen@"},
    {"Days", "Tage@"},
    {"Restrict database", "Datenbank einschränken@"},
    {"Delete completely", "Vollständig löschen@"},
    {"Do not store more than", "Datenbank nicht mehr als@"},
    {"Images not older than", "Bilder nicht älter als@"},
    {"Database not bigger than", "Datenbank nicht größer als@"},
    {"Activates or deactivates the automatic update of images over the internet.",
     "Schaltet die automatische Aktualisierung der Bilder ein bzw. aus.@"},
    {"How often do you want the images to be updated?", "Aktualisiert die Bilder entsprechend der eingestellten Tage.@"},
    {"Restricts the image database. Without this setting, older images will NOT be deleted !",
     "Schränkt die Bilddatenbank ein. Ohne Einschränkung werden alte Bilddaten nicht gelöscht !@"},
    {"Restricts the maximum amount of images in your database.",
     "Schränkt die maximale Anzahl der Bilder in der Datenbank ein.@"},
    {"Images that are older than the given amount of days will be deleted form the database. Note: Ten images will "
     "always remain!",
     "Bilder die älter sind als die hier angegebene Anzahl von Tagen, werden automatisch aus der Datenbank gelöscht. "
     "Es bleiben jedoch mindestens 10 Bilder in der Datenbank.@"},
    {"Restricts the size of the database. In case the database gets too big, the older images will be deleted first.",
     "Beschränkt die Größe der Datenbank. Wird die Datenbank zu groß, werden die ältesten Bilder zuerst gelöscht.@"},
    {"Stretch images if needed", "Bilder vergrößern falls nötig@"},
    {"Stretch only up to 20%", "Vergrößere Bilder bis zu 20%@"},
    {"Options for Wallpapers: ", "Anzeigeoptionen für Hintergrundbilder: @"},
    {"Stretch", "Gestreckt@"},
    {"Tile", "Nebeneinander@"},
    {"Center", "Zentriert@"},
    {"Change wallpaper automatic", "Desktopmotiv automatisch ändern@"},
    {"every", "alle@"},
    {"Wallpaper will fit onto the whole desktop.",
     "Durch Gestreckt wird das Bild so gestreckt, dass es den gesamten Bildschirm ausfüllt.@"},
    {"Wallpaper will remain in the original size. Several copies will be put next to each other if needed.",
     "Durch Nebeneinander werden mehrere Kopien über den gesamten Bildschirm nebeneinander platziert.@"},
    {"Wallpaper will remain in the original size and will be centred in the middle of the desktop.",
     "Durch Zentriert wird das Bild in der Mitte des Bildschirmes angezeigt.@"},
    {"The wallpaper will be changed automatic when the screen saver starts.",
     "Wechselt das F1ZandoroPV Hintergrundbild automatisch, falls der Schoner startet.@"},
    {"Search folder...", "Ordner suchen...@"},
    {"&Browse...", "&Durchsuchen...@"},
    {"&Cancel", "&Abbrechen@"},
    {"&Create", "&Erstellen@"},
    {"Cancel", "Abbrechen@"},
    {"&Apply", "Ü&bernehmen@"},
    {"Please enter an integer between %1 and %2.", "Bitte geben Sie eine ganze Zahl zwischen %1 und %2 ein.@"},
    {"Please enter an integer.", "Bitte geben Sie eine ganze Zahl ein.@"},
    // Tooltips of the thumbnails the database limit would remove.
    {"Will be deleted at the next clean-up: the database keeps only the %d newest images.",
     "Wird beim nächsten Aufräumen gelöscht: die Datenbank behält nur die %d neuesten Bilder.@"},
    {"Will be deleted at the next clean-up: it is older than %d days.",
     "Wird beim nächsten Aufräumen gelöscht: das Bild ist älter als %d Tage.@"},
    {"Will be deleted at the next clean-up: the database may hold at most %d MB.",
     "Wird beim nächsten Aufräumen gelöscht: die Datenbank darf höchstens %d MB groß sein.@"},
    // The page titles as the settings sheet shows them: these replace the first
    // twins of the same keys above.
    {"Newsflash", "Nachrichteneinblendungen@"},
    {"Wallpaper", "Desktopmotiv@"},
    // Messages of the dialogs.
    {"Loading image %d of %d", "Verarbeite Bild %d von %d@"},
    {"Contacting server to download images...", "Kontaktiere Server zum Bilder-Download...@"},
    {"Error while updating images!", "Fehler beim Bilderupdate!@"},
    {"Terminating download...", "Beende Download...@"},
    {"Screensaver preview cannot be launched.", "Kann Bildschirmschonervorschau nicht starten.@"},
    {"Error while trying to set new wallpaper.", "Fehler beim setzen des neuen Wallpapers!@"},
    {"About %s...", "Info über %s...@"},
    {"The folder \"%s\" already holds pictures.\n\nThe screensaver stores its images beside them and never deletes "
     "an image it did not store itself. Do you want to use this folder?",
     "Der Ordner \"%s\" enthält bereits Bilder.\n\nDer Bildschirmschoner speichert seine Bilder daneben und löscht "
     "nie ein Bild, das er nicht selbst gespeichert hat. Wollen Sie diesen Ordner verwenden?@"},
    {"This Screensaver needs a folder where it can store images.\nThis folder does currently not exist. Do you want "
     "to create it automatic?",
     "Dieser Bildschirmschoner benötigt einen Ordner in dem Bilder gespeichert werden können.\nDer unten angegebene "
     "Ordner existiert nicht, soll er automatisch erstellt werden?@"},
    {"Attention!\n\nThis screen saver is downloading images and news form the internet.\n\nIf you have set your "
     "internet connection options to [Autodeal] and you do NOT which that this application is make an internet "
     "connection; you should tick this box.\n\nDo you want to keep your setting?",
     "Achtung!\n\nDieser Bildschirmschoner lädt aktuelle Bilder und Nachrichten aus dem Internet.\n\nNur falls ihre "
     "Internetverbindung unter Windows auf [Autodeal] eingestellt ist und sie dennoch NICHT möchten, dass der "
     "Schoner eine Internetverbindung aufbaut, sollten sie diese Einstellung auswählen.\n\nWollen sie ihre Auswahl "
     "dennoch beibehalten?@"},
};

// Whole messages shown at start-up; the twins keep the line breaks of their keys at the same
// places.
constexpr TextPair kStartupTexts[] = {
    {"You have to specify a folder where the saver can save images!\n\nThis Program will now terminate.",
     "Sie müssen einen Ordner angeben in dem der Bildschirmschoner Bilder speichern kann !\n\nDas Programm wird "
     "jetzt beendet.@"},
    {"This screensaver needs a minimum resolution of 800 x 600 pixels.",
     "Dieser Bildschirmschoner benötigt eine minimale Auflösung von 800 x 600 Pixel.@"},
};

// Label keys end in ": " and their twins keep that ending, so whatever follows the label stays
// spaced in either language.
constexpr TextPair kPainterTexts[] = {
    {"Feels like: ", "Fühltemperatur: @"},
    {"Humidity: ", "Feuchtigkeit: @"},
    {"Pressure: ", "Druck: @"},
    {"Visibility: ", "Sicht: @"},
    {"Windspeed: ", "Windgeschwindigkeit: @"},
    {"F1-Button = read this news online", "F1-Taste = diese News online lesen@"},
    {"F2-Button = set current images as wallpaper", "F2-Taste = Aktuelles Bild als Hintergrundbild setzen@"},
};

// Several keys begin in lower case and have no full stop, and so do their twins. "Loading image %d
// of %d" repeats the dialog table's row with the same twin.
constexpr TextPair kUpdateTexts[] = {
    {"Processing INI-File", "Verarbeite INI-Datei@"},
    {"Cannot parse INI-file !", "Kann INI-Datei nicht parsen !@"},
    {"Loading image %d of %d", "Verarbeite Bild %d von %d@"},
    {"Did not find any new images", "Keine neuen Bilder gefunden@"},
    {"Cannot load database", "Kann Datenbank nicht laden@"},
    {"Download successfully finished", "Download erfolgreich beendet@"},
    {"Another image update is running; this one is skipped", "Ein anderes Bilder-Update läuft gerade; dieses entfällt@"},
    {"%d of %d images could not be loaded", "%d von %d Bildern konnten nicht geladen werden@"},
    {"not an image the program can read", "kein Bild, das das Programm lesen kann@"},
    {"no usable file name", "kein brauchbarer Dateiname@"},
    {"cannot be written", "kann nicht geschrieben werden@"},
    {"the database cannot be saved", "die Datenbank kann nicht gespeichert werden@"},
    {"address longer than %d characters", "Adresse länger als %d Zeichen@"},
};

// The first key differs from the dialog table's "Error while trying to set new wallpaper." but has
// the same twin, so both keys show one German text. The single %s of the second key appears once
// in its twin too.
constexpr TextPair kWallpaperTexts[] = {
    {"Error while setting new wallpaper!", "Fehler beim setzen des neuen Wallpapers!@"},
    {"The wallpaper cannot be set: the %s session offers no wallpaper service that this program can use "
     "(it sets the wallpaper on GNOME, KDE Plasma, Cinnamon, MATE, XFCE, sway and X11 desktops).",
     "Das Hintergrundbild kann nicht gesetzt werden: Die Sitzung %s bietet keinen Dienst für das "
     "Hintergrundbild, den dieses Programm nutzen kann (es setzt das Hintergrundbild unter GNOME, KDE Plasma, "
     "Cinnamon, MATE, XFCE, sway und X11-Desktops).@"},
};

// The first key carries one %s, as does its twin; the other two are plain texts whose endings (a
// colon and blank, or none) the twins keep.
constexpr TextPair kTickerTexts[] = {
    {"News of %s, server not reachable", "Nachrichten von %s, Server nicht erreichbar@"},
    {"The news feed cannot be read: ", "Die Nachrichten können nicht gelesen werden: @"},
    {"the reply is no news feed", "die Antwort ist keine Nachrichtenseite@"},
};

// Each %s or %d of a key appears once in its twin, in the same order. "The transfer from %s
// failed: %s" keeps its two %s in the order of the English text, so the host and the reason are
// not swapped.
constexpr TextPair kFetchTexts[] = {
    {"HttpQueryInfo returned [%d]", "Der Server antwortete mit Status [%d]@"},
    {"Could not resolve host %s", "Der Rechner %s wurde nicht gefunden@"},
    {"Could not connect to %s", "Keine Verbindung zu %s möglich@"},
    {"Connecting to %s timed out", "Zeitüberschreitung beim Verbinden mit %s@"},
    {"The transfer from %s stalled", "Die Übertragung von %s stockt@"},
    {"The transfer from %s is too slow", "Die Übertragung von %s ist zu langsam@"},
    {"The certificate of %s is not valid", "Das Zertifikat von %s ist ungültig@"},
    {"The secure connection to %s failed", "Die sichere Verbindung zu %s ist fehlgeschlagen@"},
    {"The connection to %s ended before the reply was complete",
     "Die Verbindung zu %s endete, bevor die Antwort vollständig war@"},
    {"%s redirects too often", "%s leitet zu oft weiter@"},
    {"The address is neither http nor https", "Die Adresse ist weder http noch https@"},
    {"The reply is larger than %s bytes", "Die Antwort ist größer als %s Bytes@"},
    {"The transfer from %s failed: %s", "Die Übertragung von %s ist fehlgeschlagen: %s@"},
    {"The address is empty or longer than %d characters", "Die Adresse ist leer oder länger als %d Zeichen@"},
    {"The HTTP transport could not be set up", "Die HTTP-Übertragung kann nicht eingerichtet werden@"},
};

}

// Calling this again stores the same twins once more, since a later registration only replaces an
// earlier one. Any later registration of "Newsflash" or "Wallpaper" from elsewhere would override
// the sheet titles set here.
void RegisterDialogTexts(CTranslator& translator)
{
    RegisterAll(translator, kDialogTexts);
}

// Each Register function hands only its own table to RegisterAll. They share no state, so they may
// be called in any order, except that for a key found in two tables the one registered later wins.
void RegisterStartupTexts(CTranslator& translator)
{
    RegisterAll(translator, kStartupTexts);
}

// Registers the weather labels and key hints.
void RegisterPainterTexts(CTranslator& translator)
{
    RegisterAll(translator, kPainterTexts);
}

// Registers the image update's progress and error texts.
void RegisterUpdateTexts(CTranslator& translator)
{
    RegisterAll(translator, kUpdateTexts);
}

// Registers the news feed's texts.
void RegisterTickerTexts(CTranslator& translator)
{
    RegisterAll(translator, kTickerTexts);
}

// Registers the wallpaper errors.
void RegisterWallpaperTexts(CTranslator& translator)
{
    RegisterAll(translator, kWallpaperTexts);
}

// Registers the download errors.
void RegisterFetchTexts(CTranslator& translator)
{
    RegisterAll(translator, kFetchTexts);
}

}
