// Fuzz target of the RTF reader (and, for some inputs, the DOCX and RTF writers on what it read).
//
// Input: one flag byte (bit 0: read the text as a string, characters above 0x7F as they stand;
// bit 1: also take the plain text; bit 2: also build the DOCX package; bit 3: also write the
// document as RTF and read that again), then the RTF bytes.
//
// Properties checked besides "no crash, no hang, no undefined behaviour, no leak":
// - a refused text comes with an error text and leaves the document empty;
// - an accepted text leaves no error text;
// - the plain text of a read document holds no picture placeholder;
// - the DOCX package of a read document is built (a ZIP: it starts with "PK");
// - the RTF text written of a read document is 7-bit and read again without an error, into tables
//   of the same rows, columns and merged cells.
#include "FuzzSupport.h"

#include "platform/richtext/DocxWriter.h"
#include "platform/richtext/RichText.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

/// The tables of a document: rows, columns and where each cell starts with its spans.
QString tableShapes(const QTextDocument& doc)
{
    QString out;
    QList<QTextFrame*> frames{doc.rootFrame()};
    while (!frames.isEmpty()) {
        QTextFrame* frame = frames.takeFirst();
        frames = frame->childFrames() + frames;
        const auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        out += QStringLiteral("%1x%2:").arg(table->rows()).arg(table->columns());
        for (int r = 0; r < table->rows(); ++r)
            for (int c = 0; c < table->columns(); ++c)
                if (const QTextTableCell cell = table->cellAt(r, c); cell.row() == r && cell.column() == c)
                    out += QStringLiteral(" %1,%2+%3x%4").arg(r).arg(c).arg(cell.rowSpan()).arg(cell.columnSpan());
        out += u';';
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Fonts and pictures need a GUI application; the offscreen platform needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fsfuzz::Input in(data, size);
    const std::uint8_t flags = in.byte();
    const QByteArray rtf = in.rest();

    fs::richtext::RichText rt;
    QString error;
    bool ok = false;
    if ((flags & 1) != 0)
        ok = rt.loadRtf(QString::fromUtf8(rtf), &error);
    else
        ok = fs::richtext::readRtf(rtf, rt.document(), &error);

    if (!ok) {
        FS_FUZZ_CHECK(!error.isEmpty(), "refused without an error text");
        FS_FUZZ_CHECK(rt.document().isEmpty(), "a refused text left content: %s", fsfuzz::show(rt.plainText()).constData());
        return 0;
    }
    FS_FUZZ_CHECK(error.isEmpty(), "accepted with an error text: %s", fsfuzz::show(error).constData());
    if ((flags & 2) != 0) {
        const QString plain = rt.plainText();
        FS_FUZZ_CHECK(!plain.contains(QChar::ObjectReplacementCharacter), "a picture placeholder in the plain text");
    }
    if ((flags & 4) != 0) {
        QString docxError;
        const QByteArray package = fs::richtext::docxPackage(rt.document(), &docxError);
        FS_FUZZ_CHECK(package.startsWith("PK"), "no DOCX package: %s", fsfuzz::show(docxError).constData());
    }
    if ((flags & 8) != 0) {
        const QByteArray written = fs::richtext::rtfText(rt.document());
        for (const char c : written)
            FS_FUZZ_CHECK(static_cast<unsigned char>(c) < 0x80, "a byte above 0x7F in the written RTF");
        QTextDocument back;
        QString backError;
        FS_FUZZ_CHECK(fs::richtext::readRtf(written, back, &backError), "the written RTF is refused: %s",
            fsfuzz::show(backError).constData());
        const QString before = tableShapes(rt.document());
        const QString after = tableShapes(back);
        FS_FUZZ_CHECK(before == after, "the tables read again differ: %s / %s", fsfuzz::show(before).constData(),
            fsfuzz::show(after).constData());
    }
    return 0;
}
