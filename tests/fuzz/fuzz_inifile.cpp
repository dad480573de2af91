// Fuzz target of the INI reader and writer (TWKIniFile): the settings and configuration files and
// the update state, which other programs and users edit by hand.
//
// Input: the bytes of an INI file. The last line of the input, when it holds "=", is also used as
// a key and value to write into the first section (or into a new section "Fuzz").
//
// Properties checked besides "no crash, no undefined behaviour, no leak":
// - a file written once is a fixed point: reading what was written and writing it again gives the
//   same bytes (no line end, stray CR, encoding or byte-order mark changes from save to save);
// - what was written reads back with the same sections, keys (in order) and values;
// - a value that WriteString accepts reads back as written (trimmed), also after a save and a
//   new read, and leaves every other key's value as it was.
#include "FuzzSupport.h"

#include "base/WKIniFile.h"

#include <string>

namespace {

struct Snapshot {
    QStringList sections;
    QList<QStringList> keys;
    QList<QStringList> values;
};

Snapshot snapshot(const TWKIniFile& ini)
{
    Snapshot s;
    s.sections = ini.Sections();
    for (const QString& section : s.sections) {
        const QStringList keys = ini.Keys(section);
        QStringList values;
        for (const QString& key : keys)
            values << ini.ReadString(section, key, QStringLiteral("<missing>"));
        s.keys << keys;
        s.values << values;
    }
    return s;
}

bool same(const Snapshot& a, const Snapshot& b)
{
    return a.sections == b.sections && a.keys == b.keys && a.values == b.values;
}

std::string show(const QByteArray& b)
{
    return b.toPercentEncoding(" =[];#").toStdString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TWKIniFile first;
    first.LoadFromBytes(bytes);
    const Snapshot read = snapshot(first);
    const QByteArray once = first.ToBytes();

    TWKIniFile second;
    second.LoadFromBytes(once);
    const QByteArray twice = second.ToBytes();
    FS_FUZZ_CHECK(once == twice, "saved again it changed:\n  once:  %s\n  twice: %s", show(once).c_str(),
        show(twice).c_str());
    FS_FUZZ_CHECK(same(read, snapshot(second)), "the saved file reads back differently: %s", show(once).c_str());

    // A key and value from the input's last line, written into the first section.
    const qsizetype lastBreak = bytes.lastIndexOf('\n');
    const QString last = QString::fromUtf8(bytes.mid(lastBreak + 1));
    const qsizetype eq = last.indexOf(u'=');
    if (eq < 0)
        return 0;
    const QString key = last.left(eq);
    const QString value = last.mid(eq + 1);
    const QString section = read.sections.isEmpty() ? QStringLiteral("Fuzz") : read.sections.front();
    if (!second.WriteString(section, key, value))
        return 0;
    const QString k = key.trimmed();
    FS_FUZZ_CHECK(second.ReadString(section, k, QStringLiteral("<missing>")) == value.trimmed(),
        "written value not read back: key %s", k.toUtf8().constData());
    TWKIniFile third;
    third.LoadFromBytes(second.ToBytes());
    FS_FUZZ_CHECK(third.ReadString(section, k, QStringLiteral("<missing>")) == value.trimmed(),
        "written value not read back after a save: %s", show(second.ToBytes()).c_str());
    for (qsizetype i = 0; i < read.sections.size(); ++i)
        for (qsizetype j = 0; j < read.keys[i].size(); ++j) {
            if (read.sections[i].compare(section, Qt::CaseInsensitive) == 0
                && read.keys[i][j].compare(k, Qt::CaseInsensitive) == 0)
                continue;
            FS_FUZZ_CHECK(third.ReadString(read.sections[i], read.keys[i][j], QStringLiteral("<missing>"))
                    == read.values[i][j],
                "another key changed: [%s] %s in %s", read.sections[i].toUtf8().constData(),
                read.keys[i][j].toUtf8().constData(), show(second.ToBytes()).c_str());
        }
    return 0;
}
