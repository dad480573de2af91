// The table of the lower layers' English messages and their German texts.
#include "UserMessages.h"

#include <QRegularExpression>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace {

// One known message: its English form (the whole text; captures name files and values) and the
// German text, in which %1, %2 … are the captures.
struct TMessageRule {
    // english is a regular expression that must match the whole message. german may use %1, %2 …
    // for its capture groups.
    const char16_t* english;
    const char16_t* german;
};

// A failure whose reason follows a colon (": No such file or directory") keeps only the part
// before it in German; the system's reason is in the log.
constexpr std::array kRules{
    // The safe write already says in German which file could not be saved and why: kept whole.
    TMessageRule{u"(Die Datei „.+“ konnte nicht gespeichert werden: .*)", u"%1"},
    TMessageRule{u"The catalogue could not be opened",
                 u"Der Katalog kann nicht geöffnet werden (die Datei fehlt, ist beschädigt, oder das Kennwort in "
                 u"„DBConn.cfg“ fehlt oder stimmt nicht)."},
    TMessageRule{u"The catalogue (.+) could not be opened",
                 u"Der Katalog „%1“ kann nicht geöffnet werden (die Datei fehlt, ist beschädigt, oder das Kennwort in "
                 u"„DBConn.cfg“ fehlt oder stimmt nicht)."},
    TMessageRule{u"Invalid category exclusion \"(.*)\": .*", u"Der Kategorie-Ausschluss „%1“ ist ungültig."},
    TMessageRule{u"(.+): is a folder, not a settings file", u"„%1“ ist ein Ordner, keine Einstellungsdatei."},
    TMessageRule{u"(.+): the file is too large for a settings file \\((\\d+) bytes\\)",
                 u"„%1“ ist zu groß für eine Einstellungsdatei (%2 Bytes)."},
    TMessageRule{u"(.+): cannot be read(: .*)?", u"„%1“ kann nicht gelesen werden."},
    TMessageRule{u"(.+): cannot be written(: .*)?", u"„%1“ kann nicht geschrieben werden."},
    TMessageRule{u"(.+) cannot be written(: .*)?", u"„%1“ kann nicht geschrieben werden."},
    TMessageRule{u"cannot write \"(.+)\"(: .*)?", u"„%1“ kann nicht geschrieben werden."},
    TMessageRule{u"no settings file named to write to", u"Es ist keine Einstellungsdatei zum Schreiben angegeben."},
    TMessageRule{u"(.+): the program folder does not exist; settings not written",
                 u"Der Programmordner „%1“ existiert nicht; die Einstellungen wurden nicht gespeichert."},
    TMessageRule{u"(.+): settings not written: the address field (.+) holds a line break",
                 u"„%1“ wurde nicht geschrieben: Das Adressfeld „%2“ enthält einen Zeilenumbruch."},
    TMessageRule{u"(.+): settings not written: a value is not a finite number",
                 u"„%1“ wurde nicht geschrieben: Ein Wert ist keine gültige Zahl."},
    TMessageRule{u"(.+) cannot be renamed to (.+?)(: .*)?", u"„%1“ kann nicht in „%2“ umbenannt werden."},
    TMessageRule{u"Database file not found: (.+)", u"Die Datenbankdatei „%1“ wurde nicht gefunden."},
    TMessageRule{u"Not a database file: (.+)", u"„%1“ ist keine Datenbankdatei."},
    TMessageRule{u"Empty database file: (.+)", u"Die Datenbankdatei „%1“ ist leer."},
    TMessageRule{u"Unrecognised database file format: (.+)", u"Das Format der Datenbankdatei „%1“ ist unbekannt."},
    TMessageRule{u"Cannot open database (.+?): .*", u"Die Datenbank „%1“ kann nicht geöffnet werden."},
    TMessageRule{u"The database provider (.+) is not available on this system",
                 u"Der Datenbank-Provider „%1“ ist auf diesem System nicht verfügbar."},
    TMessageRule{u"The connection string names no database (provider|file)",
                 u"Die Datenbankverbindung ist unvollständig eingestellt."},
    TMessageRule{u".*the password is not correct.*", u"Das Kennwort der Datenbank stimmt nicht."},
    TMessageRule{u"the output device refused page (\\d+)", u"Seite %1 konnte nicht ausgegeben werden."},
    TMessageRule{u"no variant is selected: there is no data sheet to save",
                 u"Es ist keine Variante gewählt: Es gibt kein Datenblatt zu speichern."},
    TMessageRule{u"cannot build the DOCX package: .*", u"Das Word-Dokument kann nicht erstellt werden."},
    TMessageRule{u"not an RTF text .*", u"Der Text ist kein RTF-Text."},
};

// Texts of the system and of Qt's file classes (QFile::errorString under an English locale).
constexpr std::array kSystemRules{
    TMessageRule{u"No such file or directory", u"Die Datei oder der Ordner existiert nicht."},
    TMessageRule{u"Permission denied", u"Zugriff verweigert."},
    TMessageRule{u"No space left on device", u"Auf dem Datenträger ist kein Platz mehr frei."},
    TMessageRule{u"Read-only file system", u"Das Dateisystem ist schreibgeschützt."},
    TMessageRule{u"Is a directory", u"Das ist ein Ordner, keine Datei."},
};

// Captures are replaced from the highest number down, so that with ten or more groups %1 cannot
// take the start of %10. A group that took no part, such as a missing optional reason, is inserted
// as empty text.
QString apply(const TMessageRule& rule, const QRegularExpressionMatch& m)
{
    QString text = QString::fromUtf16(rule.german);
    for (int i = m.lastCapturedIndex(); i >= 1; --i)
        text.replace(u'%' + QString::number(i), m.captured(i));
    return text;
}

// The first rule whose pattern matches wins, so the order of the table decides. For example, "X:
// cannot be written" is taken by the rule with the colon before the rule without it. An empty
// result means no rule matched, since no German text in the tables is empty.
template <std::size_t N>
QString match(const std::array<TMessageRule, N>& rules, const QString& english)
{
    for (const TMessageRule& rule : rules) {
        // The pattern is anchored at both ends inside a non-capturing group. This way alternatives
        // in a rule cannot match only part of the text, and the rule's group numbers stay as
        // written. Dot-matches-everything lets .* run across line breaks.
        const QRegularExpression re(u"^(?:"_s + QString::fromUtf16(rule.english) + u")$"_s,
                                    QRegularExpression::DotMatchesEverythingOption);
        // For "/opt/z/Zorvex.ini: cannot be read: Permission denied", the read rule captures
        // "/opt/z/Zorvex.ini" and the optional reason, and the result is „/opt/z/Zorvex.ini“ kann
        // nicht gelesen werden.
        const QRegularExpressionMatch m = re.match(english);
        if (m.hasMatch())
            return apply(rule, m);
    }
    return {};
}

} // namespace

QString GermanDetail(const QString& english)
{
    // Trimming comes first, so a message of blanks only gives an empty result and is never logged.
    const QString text = english.trimmed();
    if (text.isEmpty())
        return {};
    // The message is passed as the argument of "%s", so a % in a path is not read as a format
    // directive.
    qWarning("%s", qPrintable(text));
    QString german = match(kRules, text);
    if (german.isEmpty())
        german = match(kSystemRules, text);
    // Any non-empty input therefore gives a non-empty German text.
    if (german.isEmpty())
        german = u"Ein interner Fehler ist aufgetreten; die Einzelheiten stehen im Protokoll."_s;
    return german;
}

QString UserMessage(const QString& lead, const QString& englishDetail)
{
    const QString detail = GermanDetail(englishDetail);
    // detail is empty only when englishDetail is empty or holds only blanks.
    return detail.isEmpty() ? lead : lead + u'\n' + detail;
}

QString UserTextOf(const std::exception& e)
{
    // A TUserError stores its text as UTF-8 through toStdString, so fromUtf8 returns it unchanged;
    // it is shown without being logged or matched. Every other exception's message goes through
    // GermanDetail, and so into the log.
    if (dynamic_cast<const TUserError*>(&e))
        return QString::fromUtf8(e.what());
    return GermanDetail(QString::fromUtf8(e.what()));
}
