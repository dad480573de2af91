// Fuzz target of the readers of list texts that come from the catalogue: octave lists, inline file
// lists, rasters, release codes, accessory-type searches, category exclusion lists, comma texts
// and blank-separated XML entries.
//
// Input: one selector byte, then UTF-8 text; the text is split at zero bytes into the arguments of
// the reader the selector names (missing arguments are empty).
//
// Properties checked besides "no crash, no undefined behaviour, no leak":
// - an octave value is finite; a list of eight numbers gives back each of them by its band;
// - an inline file list keeps the whole text: its four parts joined by ";" give the text back;
// - a raster written by the program ("HxV") reads back as H and V;
// - merged release codes hold every code of both lists (ignoring case) and merging again changes
//   nothing; sharing a code is symmetric; a release-code filter, when given, puts every code into
//   a closed literal;
// - an accessory found by type holds every ";" part of the searched type;
// - a parsed exclusion list has one to three parts per entry and its clauses hold no quote;
// - comma texts and blank-separated entries written by the program read back as the same items.
#include "FuzzSupport.h"

#include "fancomp/Accessories.h"
#include "fancomp/AddFiles.h"
#include "fancomp/FanGrid.h"
#include "fancomp/KesvanNoise.h"
#include "fancomp/ListOfFans.h"
#include "fancomp/ListsXml.h"
#include "fancomp/VariantsRules.h"
#include "platform/core/FormatSettings.h"

#include <QStringList>

#include <cmath>

namespace {

constexpr int kBands[] = {63, 125, 250, 500, 1000, 2000, 4000, 8000};

QStringList arguments(const QByteArray& rest)
{
    QStringList out;
    for (const QByteArray& part : rest.split('\0'))
        out.append(QString::fromUtf8(part));
    return out;
}

QString arg(const QStringList& a, int i)
{
    return a.value(i);
}

void octaves(const QStringList& a)
{
    const QString list = arg(a, 0);
    for (int band : {0, 31, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000}) {
        const double v = OctaveValueFromList(list, band);
        FS_FUZZ_CHECK(std::isfinite(v), "octave %d of '%s' is %g", band, fsfuzz::show(list).constData(), v);
    }
    // Eight numbers made of the input's bytes, written by the program, come back by their bands.
    QStringList entries;
    double written[8];
    const QByteArray bytes = list.toUtf8();
    for (int b = 0; b < 8; ++b) {
        written[b] = double(b < bytes.size() ? static_cast<unsigned char>(bytes[b]) : b) / 4.0;
        entries.append(QString::number(written[b], 'g', 17).replace(QLatin1Char('.'), fs::formatSettings().decimalSeparator));
    }
    const QString text = entries.join(QLatin1Char(';'));
    for (int b = 0; b < 8; ++b) {
        const double v = OctaveValueFromList(text, kBands[b]);
        FS_FUZZ_CHECK(fsfuzz::sameBits(v, written[b]), "band %d of '%s' read %g", kBands[b], fsfuzz::show(text).constData(), v);
    }
}

void inlineFiles(const QStringList& a)
{
    const QString text = arg(a, 0);
    TAddFileList list;
    const TAddFile* f = AddInlineFile(list, text);
    FS_FUZZ_CHECK(f && list.Count() == 1, "no file entry");
    if (text.count(QLatin1Char(';')) >= 3) {
        const QString joined = f->FileType + u';' + f->FileName + u';' + f->Folder + u';' + f->Title;
        FS_FUZZ_CHECK(joined == text, "'%s' became '%s'", fsfuzz::show(text).constData(), fsfuzz::show(joined).constData());
    }
}

void rasters(const QStringList& a)
{
    const QString text = arg(a, 0);
    (void)RasterHoriCount(text);
    (void)RasterVertCount(text);
    const QByteArray bytes = text.toUtf8();
    const int h = bytes.size() > 0 ? static_cast<unsigned char>(bytes[0]) : 1;
    const int v = bytes.size() > 1 ? static_cast<unsigned char>(bytes[1]) : 2;
    const QString raster = QString::number(h) + QLatin1Char('x') + QString::number(v);
    FS_FUZZ_CHECK(RasterHoriCount(raster) == h && RasterVertCount(raster) == v, "raster %s misread",
        fsfuzz::show(raster).constData());
}

QStringList codes(const QString& list)
{
    return list.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

void releaseCodes(const QStringList& a)
{
    const QString existing = arg(a, 0);
    const QString added = arg(a, 1);
    const QString merged = MergeReleaseCodes(existing, added);
    const QStringList have = codes(merged);
    for (const QString& c : codes(existing) + codes(added))
        FS_FUZZ_CHECK(have.contains(c, Qt::CaseInsensitive), "code '%s' lost in '%s'", fsfuzz::show(c).constData(),
            fsfuzz::show(merged).constData());
    FS_FUZZ_CHECK(MergeReleaseCodes(merged, added) == merged, "merging '%s' again changed '%s'",
        fsfuzz::show(added).constData(), fsfuzz::show(merged).constData());
    FS_FUZZ_CHECK(CodeListsShareCode(existing, added) == CodeListsShareCode(added, existing), "sharing is not symmetric");

    for (const QString& provider : {QStringLiteral("Microsoft.Jet.OLEDB.4.0"), QStringLiteral("SQLOLEDB")}) {
        const std::optional<QString> filter = ReleaseCodeFilter(existing, provider, QStringLiteral("Freigabe"));
        if (!filter)
            continue;
        const QChar quote = provider == QLatin1String("SQLOLEDB") ? QLatin1Char('\'') : QLatin1Char('"');
        FS_FUZZ_CHECK(filter->count(quote) % 2 == 0, "open literal in '%s'", fsfuzz::show(*filter).constData());
        // The filter trims each code (a tab or line break is no part of it).
        for (const QString& c : codes(existing))
            FS_FUZZ_CHECK(filter->contains(c.trimmed()), "code '%s' missing from '%s'", fsfuzz::show(c).constData(),
                fsfuzz::show(*filter).constData());
    }
}

void accessoryTypes(const QStringList& a)
{
    const QString searched = arg(a, 0);
    TAccessoryList list(nullptr);
    for (int i = 1; i < a.size() && i < 64; ++i)
        list.AddItem()->AccType = a[i];
    const int start = a.size() > 2 ? int(a[1].size()) % 4 - 1 : 0;
    const TAccessory* found = list.FindByAccType(searched, start);
    if (!found)
        return;
    FS_FUZZ_CHECK(list.IndexOf(found) >= std::max(start, 0), "found before the start");
    const QString type = found->AccType.toUpper();
    for (const QString& part : searched.toUpper().split(QLatin1Char(';')))
        FS_FUZZ_CHECK(type.contains(part), "'%s' found for part '%s'", fsfuzz::show(found->AccType).constData(),
            fsfuzz::show(part).constData());
}

void exclusions(const QStringList& a)
{
    QString bad;
    const auto parsed = ParseExcludedCats(arg(a, 0), &bad);
    if (!parsed)
        return;
    for (const TCatExclusion& e : *parsed)
        FS_FUZZ_CHECK(e.Parts >= 1 && e.Parts <= 3, "an entry of %d parts", e.Parts);
    const QString main = MainCatExclusionClause(*parsed);
    const QString sub = SubCatExclusionClause(*parsed, parsed->empty() ? 1 : parsed->front().Main);
    for (const QString& clause : {main, sub})
        FS_FUZZ_CHECK(!clause.contains(QLatin1Char('\'')) && !clause.contains(QLatin1Char('"')) &&
                          !clause.contains(QLatin1Char(';')),
            "catalogue text in the clause '%s'", fsfuzz::show(clause).constData());
}

void commaTexts(const QStringList& a)
{
    (void)DelimitedTextToList(arg(a, 0));
    const QString written = ListToDelimitedText(a);
    const QStringList back = DelimitedTextToList(written);
    FS_FUZZ_CHECK(back == a, "%lld items written as '%s' read back as %lld items", qlonglong(a.size()),
        fsfuzz::show(written).constData(), qlonglong(back.size()));
}

void blankEntries(const QStringList& a)
{
    (void)XMLBlankListEntries(arg(a, 0));
    const QString written = XMLBlankListText(a);
    const QStringList back = XMLBlankListEntries(written);
    FS_FUZZ_CHECK(back == a, "%lld entries written as '%s' read back as %lld entries", qlonglong(a.size()),
        fsfuzz::show(written).constData(), qlonglong(back.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fsfuzz::Input in(data, size);
    const std::uint8_t selector = in.byte();
    fs::setFormatSettings((selector & 0x80) != 0 ? fs::FormatSettings::german() : fs::FormatSettings::english());
    const QStringList a = arguments(in.rest());
    switch (selector % 8) {
    case 0: octaves(a); break;
    case 1: inlineFiles(a); break;
    case 2: rasters(a); break;
    case 3: releaseCodes(a); break;
    case 4: accessoryTypes(a); break;
    case 5: exclusions(a); break;
    case 6: commaTexts(a); break;
    default: blankEntries(a); break;
    }
    return 0;
}
