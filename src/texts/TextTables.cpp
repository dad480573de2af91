// The table and column names of the text databases and the reads of one text by its key.
#include "texts/TextTables.h"

#include "base/WKLanguage.h"

namespace {

/// The text of key in the language from table; languages outside 1…65535 have no column.
QString readText(TADOConnection* connection, const QString& table, const QString& key, int lang)
{
    QString text;
    if (lang > 0 && lang <= 0xFFFF)
        ReadTextFromTable(connection, table, TextKeyColumn(), text, static_cast<quint16>(lang), key);
    return text;
}

} // namespace

QString ShortDescriptionTable()
{
    return QStringLiteral("TexteKB");
}

QString TenderTextTable()
{
    return QStringLiteral("TexteA");
}

QString TenderPictureTable()
{
    return QStringLiteral("PicContainer");
}

QString TextModuleTable()
{
    return QStringLiteral("TextBausteine");
}

QString TextKeyColumn()
{
    return QStringLiteral("Kennung");
}

QString ReadShortDescription(TADOConnection* connection, const QString& key, int lang)
{
    return readText(connection, ShortDescriptionTable(), key, lang);
}

QString ReadTenderText(TADOConnection* connection, const QString& key, int lang)
{
    return readText(connection, TenderTextTable(), key, lang);
}

QString ReadTextModule(TADOConnection* connection, const QString& key, int lang)
{
    return readText(connection, TextModuleTable(), key, lang);
}
