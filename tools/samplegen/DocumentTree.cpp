// Writing the document tree: stand-in PDF, DOCX, DXF, STEP and stored-ZIP files for every document
// the catalogue names, and the panel pictures of their file types.
#include "samplegen/DocumentTree.h"
#include "samplegen/SampleFiles.h"

#include "samplegen/GenContext.h"
#include "samplegen/Pictures.h"
#include "samplegen/SqliteFile.h"

#include <QDir>
#include <QImage>

#include <sqlite3.h>

#include <array>
#include <map>
#include <set>

namespace fs::samplegen {

namespace {

// Builds the download documents of the sample data set. writeDocumentTree first adds the
// panel-form rows of Add_Files and points Typdaten rows with a NULL ZusatzDL2 at them. It then
// gathers, grouped by folder, every file name the catalogue tables mention, writes a generated
// file for each through standIn, and finally writes the type pictures into the resource folder.
// standIn picks a generator by extension: standInPdf builds a PDF with its own cross-reference
// table, while standInDocx and the ZIP branch pack their parts with storedZip, which lays out
// headers with crc32, le16 and le32. The first error goes to ctx.kfx and stops all further
// writing.
struct PanelFile {
    int pos;
    const char* title;
    const char* file;
    const char* type;
    const char* folder;
};

// The additional files in the panels' form: a versioned PDF whose name carries the language
// prefix, a DOCX document, a DXF drawing inside a ZIP archive, a STEP model and a web link.
const PanelFile kPanelFiles[] = {
    {1, "$T_File_Datenblatt", "LNG_Produktdaten_Vers3.pdf", "ftpdf", "PDF"},
    {2, "$T_File_Wartung", "Wartungsanleitung.docx", "ftdocx", "PDF"},
    {3, "$T_File_CAD", "KFX_CAD_Vers2.zip", "ftdxf", "CAD"},
    {4, "$T_File_STEP", "KFX_Modell.stp", "ftstp", "CAD"},
    {5, "$T_File_Web", "https://www.example.com/", "ftlnk", ""},
};

// Picture colours of the type codes.
const std::map<QString, QRgb> kTypeColours = {
    {QStringLiteral("ftpdf"), qRgb(200, 30, 30)},  {QStringLiteral("ftdoc"), qRgb(40, 80, 180)},
    {QStringLiteral("ftdocx"), qRgb(40, 80, 180)}, {QStringLiteral("fttxt"), qRgb(90, 90, 90)},
    {QStringLiteral("ftdxf"), qRgb(20, 140, 60)},  {QStringLiteral("ftstp"), qRgb(200, 120, 20)},
    {QStringLiteral("ftzip"), qRgb(120, 60, 160)}, {QStringLiteral("ftlnk"), qRgb(20, 140, 160)},
};

// Bitwise CRC-32 with the reflected polynomial that ZIP uses: the register starts at all ones and
// is inverted at the end, so an empty array gives 0. The mask 0u - (crc & 1u) is all ones when the
// low bit is set and zero otherwise, which applies the polynomial without a branch.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        crc ^= static_cast<unsigned char>(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Appends the low 16 bits of v, low byte first, so 0x1234 gives the bytes 34 12; higher bits are
// dropped.
void le16(QByteArray& b, quint32 v)
{
    b.append(static_cast<char>(v & 0xff));
    b.append(static_cast<char>((v >> 8) & 0xff));
}

// Writes four bytes, low half first, so 0x04034b50 is written as 50 4b 03 04.
void le32(QByteArray& b, quint32 v)
{
    le16(b, v & 0xffff);
    le16(b, v >> 16);
}

// A page-shaped picture with a coloured band; the pressed picture is darker.
QByteArray typePicture(QRgb colour, bool down)
{
    // The page covers x 6..25 and y 2..29 of the 32 x 32 canvas, leaving side margins for the
    // wider band.
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    // Pressed pictures scale each channel to two thirds with integer division, so paper at 250
    // becomes 166.
    const auto shade = [down](QRgb c) {
        return down ? qRgb(qRed(c) * 2 / 3, qGreen(c) * 2 / 3, qBlue(c) * 2 / 3) : c;
    };
    const QRgb paper = shade(qRgb(250, 250, 250)), edge = shade(qRgb(110, 110, 110)), band = shade(colour);
    for (int y = 2; y < 30; ++y)
        for (int x = 6; x < 26; ++x) {
            const bool border = x == 6 || x == 25 || y == 2 || y == 29;
            // Leaves out a triangle at the top right to form the folded corner: on row 2 every x
            // from 20 to 25 is skipped, on row 7 only x 25.
            const bool corner = x > 19 && y < 8 && x - 19 > y - 2;
            if (corner)
                continue;
            img.setPixel(x, y, border ? edge : paper);
        }
    // The band spans x 3..28, past both page edges, and is drawn after the page so it covers the
    // border there.
    for (int y = 17; y < 25; ++y)
        for (int x = 3; x < 29; ++x)
            img.setPixel(x, y, band);
    // Draws three text-like rules at y 7, 10 and 13 in the edge colour.
    for (int y = 7; y < 15; y += 3)
        for (int x = 9; x < 22; ++x)
            img.setPixel(x, y, edge);
    return toPng(img);
}

// Packs the three parts a word processor needs: the content-types list, the package relationship
// pointing at word/document.xml, and a body with one paragraph holding the title.
QByteArray standInDocx(const QString& title)
{
    const QByteArray types = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                             "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                             "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
    const QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                            "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>";
    // The title is HTML-escaped before UTF-8 encoding, so characters such as < or & cannot break
    // the XML.
    const QByteArray document = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                                "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                                "<w:body><w:p><w:r><w:t>"
        + title.toHtmlEscaped().toUtf8() + "</w:t></w:r></w:p></w:body></w:document>";
    return storedZip({{QStringLiteral("[Content_Types].xml"), types},
                      {QStringLiteral("_rels/.rels"), rels},
                      {QStringLiteral("word/document.xml"), document}});
}

// The name is appended after EOF as a 999 comment group, so files with different names have
// different bytes while the drawing stays the same.
QByteArray standInDxf(const QString& name)
{
    // A DXF with one line, the minimum sections a CAD reader expects.
    return QByteArrayLiteral("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                             "0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n400.0\n21\n300.0\n31\n0.0\n"
                             "0\nENDSEC\n0\nEOF\n")
        + "999\n" + name.toUtf8() + "\n";
}

// Produces an exchange file with a header and one point; the header's time stamp is fixed, so the
// output depends only on the name.
QByteArray standInStep(const QString& name)
{
    return "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('sample model'),'2;1');\nFILE_NAME('" + name.toUtf8()
        + "','2024-01-01T00:00:00',(''),(''),'','','');\nFILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));\nENDSEC;\n"
          "DATA;\n#1=CARTESIAN_POINT('',(0.,0.,0.));\nENDSEC;\nEND-ISO-10303-21;\n";
}

// The stand-in of a document by its name's extension.
QByteArray standIn(const QString& name)
{
    // The extension test runs on the lower-cased name, so .PDF and .pdf match alike.
    const QString lower = name.toLower();
    // base drops the last extension; with no dot, lastIndexOf gives -1 and left(-1) returns the
    // whole name. PDF and DOCX files use base as their title, DXF and STEP files the full name.
    const QString base = name.left(name.lastIndexOf(QLatin1Char('.')));
    if (lower.endsWith(QLatin1String(".pdf")))
        return standInPdf(base);
    if (lower.endsWith(QLatin1String(".docx")))
        return standInDocx(base);
    if (lower.endsWith(QLatin1String(".dxf")))
        return standInDxf(name);
    if (lower.endsWith(QLatin1String(".stp")) || lower.endsWith(QLatin1String(".step")))
        return standInStep(name);
    // An archive named KFX_CAD_Vers2.zip holds one entry, KFX_CAD_Vers2.dxf, built from that entry
    // name.
    if (lower.endsWith(QLatin1String(".zip")))
        return storedZip({{base + QStringLiteral(".dxf"), standInDxf(base + QStringLiteral(".dxf"))}});
    // Any other extension gets one text line naming the file.
    return "Sample document " + name.toUtf8() + "\n";
}

// Accepts only a single path component: empty names, either slash, .. and colons are rejected, so
// every file is written directly inside its folder below the server root.
bool plainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1String("..")) && !name.contains(QLatin1Char(':'));
}

// Strips trailing separators so "PDF/" and "PDF" share one map key; an empty folder stays empty
// and is later skipped by plainName, as happens to the web-link row with folder "".
QString folderOf(QString folder)
{
    while (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    return folder;
}

// Reads the rows of a query with up to two text columns.
std::vector<std::pair<QString, QString>> textRows(sqlite3* db, const char* sql)
{
    std::vector<std::pair<QString, QString>> rows;
    sqlite3_stmt* st = nullptr;
    // A failed prepare, for example on a missing table, yields no rows instead of an error.
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto text = [st](int i) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            // SQL NULL comes back as a null pointer and becomes an empty QString, which plainName
            // then rejects.
            return p ? QString::fromUtf8(p) : QString();
        };
        // Single-column queries get an empty second value.
        rows.emplace_back(text(0), sqlite3_column_count(st) > 1 ? text(1) : QString());
    }
    sqlite3_finalize(st);
    return rows;
}

} // namespace

// Builds five objects: catalog, page tree, one A4 page, its content stream and a Helvetica font.
QByteArray standInPdf(const QString& title)
{
    QString safe;
    // Only ASCII letters and digits are kept and every other character becomes a space, so
    // parentheses or backslashes cannot end the string literal in the content stream, and toLatin1
    // sees only ASCII.
    for (const QChar c : title)
        safe += c.unicode() < 128 && c.isLetterOrNumber() ? c : QLatin1Char(' ');
    const QByteArray stream = "BT /F1 18 Tf 72 760 Td (" + safe.toLatin1() + ") Tj ET";
    const std::array<QByteArray, 5> objects = {
        QByteArray("<< /Type /Catalog /Pages 2 0 R >>"),
        QByteArray("<< /Type /Pages /Kids [3 0 R] /Count 1 >>"),
        QByteArray("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> "
                   "/Contents 4 0 R >>"),
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        QByteArray("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"),
    };
    QByteArray pdf = "%PDF-1.4\n";
    std::vector<qsizetype> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Each object's byte offset is taken before the object is appended; the first offset is 9,
        // the length of the header line.
        offsets.push_back(pdf.size());
        pdf += QByteArray::number(qulonglong(i + 1)) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table has objects.size() + 1 = 6 entries: the free entry 0, then objects 1 to 5.
    pdf += "xref\n0 " + QByteArray::number(qulonglong(objects.size() + 1)) + "\n0000000000 65535 f \n";
    // Offsets are zero-padded to ten digits, so 9 becomes 0000000009, and each entry line is 20
    // bytes including its trailing space.
    for (const qsizetype o : offsets)
        pdf += QByteArray::number(qlonglong(o)).rightJustified(10, '0') + " 00000 n \n";
    // startxref names the byte where the xref keyword starts, taken before the table was appended.
    pdf += "trailer\n<< /Size " + QByteArray::number(qulonglong(objects.size() + 1)) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(qlonglong(xref)) + "\n%%EOF\n";
    return pdf;
}

// Writes each entry's local header and data into out while collecting its central record in
// central; central is appended after all the data and followed by the end record.
QByteArray storedZip(const std::vector<std::pair<QString, QByteArray>>& entries)
{
    QByteArray out, central;
    for (const auto& [name, data] : entries) {
        const QByteArray n = name.toUtf8();
        const quint32 crc = crc32(data);
        // The local header's offset is taken before the header is written; the central record
        // stores it so readers can find the entry.
        const auto offset = static_cast<quint32>(out.size());
        // Local header: version 2.0, UTF-8 names (flag bit 11), stored, fixed time 2024-01-01 00:00.
        le32(out, 0x04034b50u);
        le16(out, 20);
        le16(out, 0x0800);
        // Method 0, stored: the data is copied unchanged.
        le16(out, 0);
        le16(out, 0);
        le16(out, (2024 - 1980) << 9 | 1 << 5 | 1);
        le32(out, crc);
        le32(out, static_cast<quint32>(data.size()));
        // Compressed and uncompressed sizes are equal because nothing is compressed.
        le32(out, static_cast<quint32>(data.size()));
        le16(out, static_cast<quint32>(n.size()));
        le16(out, 0);
        out += n;
        out += data;
        // The central record repeats the local fields and adds the version made by, comment
        // length, disk number, attributes and the local header's offset.
        le32(central, 0x02014b50u);
        le16(central, 20);
        le16(central, 20);
        le16(central, 0x0800);
        le16(central, 0);
        le16(central, 0);
        le16(central, (2024 - 1980) << 9 | 1 << 5 | 1);
        le32(central, crc);
        le32(central, static_cast<quint32>(data.size()));
        le32(central, static_cast<quint32>(data.size()));
        le16(central, static_cast<quint32>(n.size()));
        le16(central, 0);
        le16(central, 0);
        le16(central, 0);
        le16(central, 0);
        le32(central, 0);
        le32(central, offset);
        central += n;
    }
    // The central directory starts right after the last entry's data; the end record stores this
    // offset.
    const auto centralAt = static_cast<quint32>(out.size());
    out += central;
    le32(out, 0x06054b50u);
    le16(out, 0);
    le16(out, 0);
    // The count on this disk equals the total, since the archive has a single disk.
    le16(out, static_cast<quint32>(entries.size()));
    le16(out, static_cast<quint32>(entries.size()));
    le32(out, static_cast<quint32>(central.size()));
    le32(out, centralAt);
    le16(out, 0);
    return out;
}

void writeDocumentTree(GenContext& ctx, const QString& serverFolder, const QString& resFolder)
{
    // Nothing is written when the catalogue has no open handle or has already failed.
    sqlite3* db = ctx.kfx.handle();
    if (!db || !ctx.kfx.ok())
        return;
    const QString key = QString::fromLatin1(kPanelFilesKey);
    // All five panel rows share the same Kennung; the web-link row has no folder and so produces
    // no file.
    RowInserter& r = ctx.rows("Add_Files");
    for (const PanelFile& f : kPanelFiles)
        r.text("Kennung", key).integer("Show_Pos", f.pos).text("LangID", f.title).text("Filename", f.file)
            .text("FileType", f.type).text("Folder", f.folder).insert();
    ctx.translate(QStringLiteral("$T_File_Wartung"), QStringLiteral("Wartungsanleitung"), QStringLiteral("Maintenance manual"));
    ctx.translate(QStringLiteral("$T_File_Web"), QStringLiteral("Produktseite im Internet"), QStringLiteral("Product web page"));
    // Rows with a NULL ZusatzDL2 now name the panel key; the key contains no ';', so the
    // inline-file query below does not pick these rows up.
    const QByteArray update = "UPDATE Typdaten SET ZusatzDL2 = '" + key.toUtf8() + "' WHERE ZusatzDL2 IS NULL";
    if (sqlite3_exec(db, update.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        ctx.kfx.fail(QStringLiteral("Typdaten: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
        return;
    }

    // Every document the catalogue names, by server folder.
    std::map<QString, std::set<QString>> files;
    // A name containing LNG_ is inserted once with DE_ and once with EN_; a name without it yields
    // the same string twice, which the set keeps once.
    for (const auto& [name, unused] : textRows(db, "SELECT Betriebsanleitung FROM Typdaten")) {
        // "LNG_" names exist in both languages.
        files[QStringLiteral("PDF_BA")].insert(QString(name).replace(QStringLiteral("LNG_"), QStringLiteral("DE_")));
        files[QStringLiteral("PDF_BA")].insert(QString(name).replace(QStringLiteral("LNG_"), QStringLiteral("EN_")));
    }
    for (const auto& [name, unused] : textRows(db, "SELECT AufbauPDF FROM Typdaten"))
        files[QStringLiteral("PDF_CS")].insert(name);
    for (const auto& [name, unused] : textRows(db, "SELECT PDFFile FROM ZubDoku"))
        files[QStringLiteral("PDF_ACC")].insert(name);
    // Both file tables give a folder per row. For example, the panel row
    // LNG_Produktdaten_Vers3.pdf with folder PDF yields DE_Produktdaten_Vers3.pdf and
    // EN_Produktdaten_Vers3.pdf in PDF.
    for (const char* sql : {"SELECT Filename, Folder FROM Add_Files", "SELECT Filename, Folder FROM AccAdd_Files"})
        for (const auto& [name, folder] : textRows(db, sql)) {
            files[folderOf(folder)].insert(QString(name).replace(QStringLiteral("LNG_"), QStringLiteral("DE_")));
            files[folderOf(folder)].insert(QString(name).replace(QStringLiteral("LNG_"), QStringLiteral("EN_")));
        }
    // Second file keys given inline: "type;file;folder;title".
    for (const auto& [inlineFile, unused] : textRows(db, "SELECT ZusatzDL2 FROM Typdaten WHERE instr(ZusatzDL2, ';') > 0")) {
        // Field 1 is the file and field 2 the folder; values with fewer than three fields are
        // skipped.
        const QStringList parts = inlineFile.split(QLatin1Char(';'));
        if (parts.size() >= 3)
            files[folderOf(parts[2])].insert(parts[1]);
    }

    QString error;
    const QDir server(serverFolder);
    // std::map and std::set iterate in sorted order, so folders and files are written in the same
    // order on every run.
    for (const auto& [folder, names] : files) {
        if (!plainName(folder))
            continue;
        // mkpath also returns true when the folder already exists.
        if (!server.mkpath(folder)) {
            ctx.kfx.fail(QStringLiteral("%1: cannot create the folder").arg(server.filePath(folder)));
            return;
        }
        for (const QString& name : names)
            if (plainName(name) && !writeFile(server.filePath(folder + QLatin1Char('/') + name), standIn(name), &error)) {
                ctx.kfx.fail(error);
                return;
            }
    }
    // Each type code gets a normal and a pressed picture, for example ftpdf.png and
    // ftpdf_down.png; kTypeColours has a colour for every type code that kPanelFiles uses.
    for (const auto& [type, colour] : kTypeColours)
        for (const bool down : {false, true})
            if (!writeFile(QDir(resFolder).filePath(type + (down ? QStringLiteral("_down.png") : QStringLiteral(".png"))),
                           typePicture(colour, down), &error)) {
                ctx.kfx.fail(error);
                return;
            }
}

} // namespace fs::samplegen
