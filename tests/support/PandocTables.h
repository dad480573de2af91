#pragma once
// The tables of a document as pandoc reads them: pandoc's JSON (pandoc-types 1.21 and later, whose
// cells carry their row and column spans) shortened to the cells' texts and spans, in the words of
// fs::test::describeTable without the lines.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace fs::test {

/// pandoc's JSON of a file read as format; empty when pandoc is not installed or fails.
inline QJsonObject pandocJson(const QString& format, const QString& path)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pandoc")).isEmpty())
        return {};
    QProcess p;
    p.start(QStringLiteral("pandoc"), {QStringLiteral("-f"), format, QStringLiteral("-t"), QStringLiteral("json"), path});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

/// The words of a part of pandoc's JSON: Str as it stands, every space one blank, the paragraphs
/// of a block list joined by paragraphs.
inline QString pandocWords(const QJsonValue& v, const QString& paragraphs = QStringLiteral("¶"))
{
    if (v.isArray()) {
        QStringList parts;
        bool blocks = false;
        for (const QJsonValue& item : v.toArray()) {
            const QString kind = item.toObject().value(QStringLiteral("t")).toString();
            blocks = blocks || kind == QLatin1String("Para") || kind == QLatin1String("Plain");
            if (const QString t = pandocWords(item, paragraphs); !t.isEmpty())
                parts << t;
        }
        return parts.join(blocks ? paragraphs : QString());
    }
    if (!v.isObject())
        return {}; // attributes, alignments, spans
    const QJsonObject o = v.toObject();
    const QString kind = o.value(QStringLiteral("t")).toString();
    if (kind == QLatin1String("Str"))
        return o.value(QStringLiteral("c")).toString();
    if (kind == QLatin1String("Space") || kind == QLatin1String("SoftBreak"))
        return QStringLiteral(" ");
    return pandocWords(o.value(QStringLiteral("c")), paragraphs);
}

/// One row of a pandoc table: "[text →n ↓m] ..." for its cells.
inline QString pandocRow(const QJsonValue& row)
{
    QStringList cells;
    for (const QJsonValue& cell : row.toArray().at(1).toArray()) {
        const QJsonArray c = cell.toArray();
        QString text = pandocWords(c.at(4));
        if (const int columns = c.at(3).toInt(); columns > 1)
            text += QStringLiteral(" →%1").arg(columns);
        if (const int rows = c.at(2).toInt(); rows > 1)
            text += QStringLiteral(" ↓%1").arg(rows);
        cells << QStringLiteral("[") + text + QStringLiteral("]");
    }
    return cells.join(u' ');
}

/// Every table of pandoc's JSON (nested ones too), row by row: its head, its bodies, its foot.
inline void pandocTablesOf(const QJsonValue& v, QStringList& out)
{
    if (v.isArray()) {
        for (const QJsonValue& item : v.toArray())
            pandocTablesOf(item, out);
        return;
    }
    const QJsonObject o = v.toObject();
    if (o.value(QStringLiteral("t")).toString() == QLatin1String("Table")) {
        const QJsonArray t = o.value(QStringLiteral("c")).toArray();
        QStringList rows;
        for (const QJsonValue& row : t.at(3).toArray().at(1).toArray())
            rows << pandocRow(row);
        for (const QJsonValue& body : t.at(4).toArray()) {
            for (const QJsonValue& row : body.toArray().at(2).toArray())
                rows << pandocRow(row);
            for (const QJsonValue& row : body.toArray().at(3).toArray())
                rows << pandocRow(row);
        }
        for (const QJsonValue& row : t.at(5).toArray().at(1).toArray())
            rows << pandocRow(row);
        out << rows.join(QStringLiteral(" / "));
    }
    for (const QJsonValue& child : o)
        pandocTablesOf(child, out);
}

inline QStringList pandocTables(const QJsonObject& json)
{
    QStringList out;
    pandocTablesOf(json.value(QStringLiteral("blocks")), out);
    return out;
}

} // namespace fs::test
