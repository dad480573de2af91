// The German texts the window shows for the lower layers' English messages, and Qt's own texts in
// German.
#include "KFXApplication.h"
#include "UserMessages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// One row of the table: the English text a lower layer produces and the German text the window
// must show for it.
struct MessageCase {
    // The lambda at the end of the suite turns this into the test's name, so each name must be
    // unique and hold only letters, digits and underscores.
    const char* name;
    QString english;
    QString german;
};

// Runs KnownTextKeepsItsFileOrValue once for every MessageCase in Table.
class GermanMessage : public ::testing::TestWithParam<MessageCase> { };

TEST_P(GermanMessage, KnownTextKeepsItsFileOrValue)
{
    const MessageCase& c = GetParam();
    // The table sets GermanDetail's rules: a path or value from the English text is kept inside
    // „“, a system reason after the last colon is dropped, text already in German passes
    // unchanged, unknown English becomes the generic hint to the log, and an empty text stays
    // empty.
    EXPECT_EQ(GermanDetail(c.english), c.german);
}

// Each case's full name becomes Table/GermanMessage.KnownTextKeepsItsFileOrValue/<name>, so a
// failure names the row.
INSTANTIATE_TEST_SUITE_P(Table, GermanMessage,
    ::testing::Values(
        MessageCase{"catalogue_not_opened", u"The catalogue could not be opened"_s,
                    u"Der Katalog kann nicht geöffnet werden (die Datei fehlt, ist beschädigt, oder das Kennwort in "
                    u"„DBConn.cfg“ fehlt oder stimmt nicht)."_s},
        // The catalogue file named with its folder, as every other file the messages name.
        MessageCase{"catalogue_file_not_opened", u"The catalogue /opt/kfx/Source/KFX.mdb could not be opened"_s,
                    u"Der Katalog „/opt/kfx/Source/KFX.mdb“ kann nicht geöffnet werden (die Datei fehlt, ist "
                    u"beschädigt, oder das Kennwort in „DBConn.cfg“ fehlt oder stimmt nicht)."_s},
        MessageCase{"settings_file_is_a_folder", u"/opt/kfx/Zorvex.ini: is a folder, not a settings file"_s,
                    u"„/opt/kfx/Zorvex.ini“ ist ein Ordner, keine Einstellungsdatei."_s},
        MessageCase{"settings_file_too_large",
                    u"/opt/kfx/Zorvex.ini: the file is too large for a settings file (9000000 bytes)"_s,
                    u"„/opt/kfx/Zorvex.ini“ ist zu groß für eine Einstellungsdatei (9000000 Bytes)."_s},
        // The system's reason after the colon is left to the log.
        MessageCase{"not_written_with_reason", u"/opt/kfx/Zorvex.ini: cannot be written: Permission denied"_s,
                    u"„/opt/kfx/Zorvex.ini“ kann nicht geschrieben werden."_s},
        MessageCase{"not_read_with_reason", u"/opt/kfx/Zorvex.ini: cannot be read: Input/output error"_s,
                    u"„/opt/kfx/Zorvex.ini“ kann nicht gelesen werden."_s},
        MessageCase{"pdf_not_written", u"/home/u/Datenblatt.pdf cannot be written: No space left on device"_s,
                    u"„/home/u/Datenblatt.pdf“ kann nicht geschrieben werden."_s},
        MessageCase{"address_line_break",
                    u"/opt/kfx/Zorvex.ini: settings not written: the address field Street holds a line break"_s,
                    u"„/opt/kfx/Zorvex.ini“ wurde nicht geschrieben: Das Adressfeld „Street“ enthält einen "
                    u"Zeilenumbruch."_s},
        MessageCase{"rename", u"/opt/kfx/KFX.cfg cannot be renamed to /opt/kfx/Zorvex.cfg: File exists"_s,
                    u"„/opt/kfx/KFX.cfg“ kann nicht in „/opt/kfx/Zorvex.cfg“ umbenannt werden."_s},
        MessageCase{"database_missing", u"Database file not found: /opt/kfx/Source/KFX.mdb"_s,
                    u"Die Datenbankdatei „/opt/kfx/Source/KFX.mdb“ wurde nicht gefunden."_s},
        MessageCase{"database_empty", u"Empty database file: /opt/kfx/Source/TxtBS.mdb"_s,
                    u"Die Datenbankdatei „/opt/kfx/Source/TxtBS.mdb“ ist leer."_s},
        MessageCase{"database_not_opened", u"Cannot open database /opt/kfx/Source/KFX.mdb: disk I/O error"_s,
                    u"Die Datenbank „/opt/kfx/Source/KFX.mdb“ kann nicht geöffnet werden."_s},
        MessageCase{"provider", u"The database provider Microsoft.ACE.OLEDB.16.0 is not available on this system"_s,
                    u"Der Datenbank-Provider „Microsoft.ACE.OLEDB.16.0“ ist auf diesem System nicht verfügbar."_s},
        MessageCase{"system_text", u"Permission denied"_s, u"Zugriff verweigert."_s},
        MessageCase{"safe_write_already_german",
                    u"Die Datei „/home/u/RKE.doc“ konnte nicht gespeichert werden: Kein Speicherplatz mehr auf dem "
                    u"Datenträger. Die bisherige Datei ist unverändert."_s,
                    u"Die Datei „/home/u/RKE.doc“ konnte nicht gespeichert werden: Kein Speicherplatz mehr auf dem "
                    u"Datenträger. Die bisherige Datei ist unverändert."_s},
        // Anything unknown never reaches the user in English.
        MessageCase{"unknown", u"sqlite3_step returned 11: database disk image is malformed"_s,
                    u"Ein interner Fehler ist aufgetreten; die Einzelheiten stehen im Protokoll."_s},
        MessageCase{"empty", QString(), QString()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GermanMessage, LeadAndExceptions)
{
    // UserMessage puts the German lead first and the translated detail on the next line, joined by
    // a single newline.
    EXPECT_EQ(UserMessage(u"Die Ventilatorliste kann nicht geladen werden."_s, u"The catalogue could not be opened"_s),
              u"Die Ventilatorliste kann nicht geladen werden.\nDer Katalog kann nicht geöffnet werden (die Datei "
              u"fehlt, ist beschädigt, oder das Kennwort in „DBConn.cfg“ fehlt oder stimmt nicht)."_s);
    // An empty detail adds no newline, so a lead alone comes back as it was.
    EXPECT_EQ(UserMessage(u"Gespeichert."_s, QString()), u"Gespeichert."_s);
    // A text meant for the user stands as it is; a lower layer's exception is put into German.
    EXPECT_EQ(UserTextOf(TUserError(u"Die Textdatenbank \"TxtBS.mdb\" kann nicht geöffnet werden."_s)),
              u"Die Textdatenbank \"TxtBS.mdb\" kann nicht geöffnet werden."_s);
    // An exception's text gets the same translation as GermanDetail, here the database-file
    // pattern with its path kept.
    EXPECT_EQ(UserTextOf(std::runtime_error("Not a database file: /tmp/x.mdb")),
              u"„/tmp/x.mdb“ ist keine Datenbankdatei."_s);
}

// Qt's own dialogs speak German once the program's start-up has installed Qt's translations.
TEST(QtTranslations, MessageBoxButtonsAreGerman)
{
    // The same call the program's start-up makes; it returns null when Qt's German file cannot be
    // loaded, and otherwise a translator this test must remove and delete itself.
    QTranslator* translator = InstallGermanQtTranslations(*QCoreApplication::instance());
    // Stops the test at once, so the lines below never use a null translator.
    ASSERT_NE(translator, nullptr) << "qtbase_de.qm is missing (Debian package qt6-translations-l10n)";
    // The box is built only after the install, so its standard buttons take their texts while the
    // German translation is active.
    QMessageBox box(QMessageBox::Question, u"KFX"_s, u"?"_s, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // remove(u'&') strips the shortcut marker, e.g. "&Ja" becomes "Ja", so the check does not
    // depend on which letter is the shortcut.
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(u'&'), u"Ja"_s);
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove(u'&'), u"Nein"_s);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove(u'&'), u"Abbrechen"_s);
    // Removed before the delete, because installTranslator does not take ownership: the
    // application would otherwise keep a pointer to a deleted object, and later tests would still
    // see German Qt texts.
    QCoreApplication::removeTranslator(translator);
    delete translator;
}

} // namespace
