// The program-wide language objects and the translation routines built on them.

#include "base/WKLanguage.h"

#include "base/WKADOQuery.h"
#include "platform/core/FormatSettings.h"

#include <QDate>

// These are the program-wide language list and current language. The routines below fall back to
// the untranslated text or an empty name while they are null.
std::unique_ptr<TWKListOfLanguages> GlobalLanguages;
std::unique_ptr<TWKLanguage> GlobalLanguage;

namespace {

const QString& constantPrefix()
{
    static const QString prefix = QStringLiteral("$CN_");
    return prefix;
}

bool isConstant(const QString& Text)
{
    return Text.startsWith(constantPrefix(), Qt::CaseSensitive);
}

} // namespace

QString TranslateConstant(const QString& Text, quint16 LangID)
{
    // The prefix test is case-sensitive, but the name test ignores case. So "$CN_today" is
    // translated, while "$cn_today" and any other constant are returned unchanged.
    if (!isConstant(Text) || Text.compare(QStringLiteral("$CN_TODAY"), Qt::CaseInsensitive) != 0)
        return Text;
    const QDate today = QDate::currentDate();
    // English gives month first, and every other language gives day first.
    const QString result = LangID == kLangEnglish ? today.toString(QStringLiteral("MM/dd/yyyy"))
                                                  : today.toString(QStringLiteral("dd.MM.yyyy"));
    // The date separator in force is "." afterwards, as the program's German settings have it.
    fs::FormatSettings settings = fs::formatSettings();
    if (settings.dateSeparator != QLatin1Char('.')) {
        settings.dateSeparator = QLatin1Char('.');
        // This changes the program-wide format settings as a side effect of translating a date.
        fs::setFormatSettings(settings);
    }
    return result;
}

QString TranslateText(const QString& Text)
{
    TWKLanguage* language = GlobalLanguage.get();
    if (!language)
        return Text;
    // Constants bypass the language's T lookup.
    if (isConstant(Text))
        return TranslateConstant(Text, language->LangID());
    try {
        return language->T(Text, 0);
    } catch (...) {
        return Text;
    }
}

QString TranslateTo(const QString& Text, quint16 LangID)
{
    // LangID 0 means the current language.
    if (LangID == 0)
        return TranslateText(Text);
    if (isConstant(Text))
        return TranslateConstant(Text, LangID);
    TWKLanguage* language = GlobalLanguage.get();
    if (!language)
        return Text;
    const quint16 previous = language->LangID();
    // The global language is switched temporarily. Exceptions from T are caught so that the
    // previous ID is always restored, and callers see the current language unchanged.
    language->SetLangID(LangID);
    QString result;
    try {
        result = language->T(Text, 0);
    } catch (...) {
        result = Text;
    }
    language->SetLangID(previous);
    return result;
}

void ReadTextFromTable(TADOConnection* Connection, const QString& Table, const QString& IDField, QString& Text,
                       quint16 LangID, const QString& ID)
{
    // Text is cleared first, so every early return leaves it empty.
    Text.clear();
    if (!Connection || Table.isEmpty() || IDField.isEmpty() || ID.isEmpty() || LangID == 0 || !GlobalLanguages)
        return;
    // The column is the language's short cut in GlobalLanguages, so an unknown language ends here.
    const QString column = LangColumnName(LangID);
    if (column.isEmpty())
        return;
    TWKADOQuery query;
    query.setConnection(Connection);
    // Only the ID value is quoted for the connection. Table and IDField are inserted as given.
    query.setSql(QStringLiteral("SELECT * FROM ") + Table + QStringLiteral(" WHERE ") + IDField + QLatin1Char('=') +
                 QuoteForConnection(ID, Connection));
    query.Open(); // a failing query stays closed, and its reader gives the empty text
    Text = query.AsString(column, QString());
}

QString LangColumnNameOf(quint16 LangID, const TWKListOfLanguages* List)
{
    return List ? List->ShortCutOf(LangID) : QString();
}

QString LangDateColumnNameOf(quint16 LangID, const TWKListOfLanguages* List)
{
    const QString column = LangColumnNameOf(LangID, List);
    // A short cut of "EN" gives "EN_Date", and an unknown language gives an empty name instead of
    // "_Date".
    return column.isEmpty() ? QString() : column + QStringLiteral("_Date");
}

QString LangColumnName(quint16 LangID)
{
    return LangColumnNameOf(LangID, GlobalLanguages.get());
}

QString LangShortCut(quint16 LangID)
{
    // The short cut and the column name are the same value.
    return LangColumnName(LangID);
}

QString LangDateColumnName(quint16 LangID)
{
    return LangDateColumnNameOf(LangID, GlobalLanguages.get());
}
