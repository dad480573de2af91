#pragma once
// INI files read and written in place: sections in brackets, lines "key=value", comment lines
// beginning with ";" or "#". The file is held as its lines, so writing keeps everything that was
// not changed exactly as it stood: the order of sections and keys, blank lines, comments, lines
// that are no key, the spacing around "=" and the value texts ("1,15" stays "1,15"; values are
// never quoted). Only a changed value's line is rewritten, and new keys and sections are added.
//
// Lookup of sections and keys ignores letter case; where a section or key occurs twice, the first
// one counts for reading and writing. Key names and values are taken without the blanks around
// them, so a value cannot begin or end with blanks.
//
// Text encoding: a file is read as UTF-8 when it begins with the UTF-8 byte-order mark or is valid
// UTF-8, otherwise as Windows-1252 (files of the older program generation). It is always written
// as UTF-8, with a byte-order mark only when the file read had one. Line ends are kept: a file
// read with CR LF (as its first line end) is written with CR LF; a new file uses LF. Stray CRs at
// the end of a line (CR CR LF) are dropped, so a file written once is written the same from then on.
//
// Every write goes through the program's safe write (platform/core/SafeFile.h): the file is
// either the old one or the complete new one, never a torn mixture or an empty file, also on a
// full disk.

#include <QString>
#include <QStringList>
#include <vector>

class TWKIniFile {
public:
    /// An empty INI text bound to no file; Save needs a name then.
    TWKIniFile() = default;
    /// Binds to fileName and reads it when it exists (see Load).
    explicit TWKIniFile(const QString& fileName);

    /// Reads fileName into this object, replacing what it held, and binds to it. A missing file
    /// gives an empty text and true (the file is created by the first Save). False with errorText
    /// when the file exists but cannot be read; the object is then empty and still bound to the
    /// name, and LoadFailed() stays true so callers can refuse to overwrite a file they never read.
    bool Load(const QString& fileName, QString* errorText = nullptr);
    /// Reads the INI text from bytes (encoding as for files). Does not change the bound name.
    void LoadFromBytes(const QByteArray& bytes);

    QString FileName() const { return fileName_; }
    /// True when the last Load found the file but could not read it.
    bool LoadFailed() const { return loadFailed_; }
    /// The message of the last failed Load or Save; empty after a success.
    QString ErrorText() const { return errorText_; }

    /// Writes the text to the bound file atomically. False with errorText (naming the file and the
    /// cause; German, from the safe write, when the writing itself failed) when no file is bound,
    /// the last Load failed, or the file cannot be written; the file on disk is then unchanged.
    bool Save(QString* errorText = nullptr);
    /// The INI text as it would be written (UTF-8, with the byte-order mark when read with one).
    QByteArray ToBytes() const;

    /// Section names in file order (first spelling of each, duplicates left out).
    QStringList Sections() const;
    bool SectionExists(const QString& section) const;
    /// Key names of the section in file order (first spelling of each); empty for a missing section.
    QStringList Keys(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;

    /// The value text, or def when the section or key is missing.
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    /// A whole number in decimal with an optional sign; def when missing, not a whole number or
    /// outside the 32-bit range.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    /// A number with "," or "." as decimal separator ("1,15" and "1.15" both read as 1.15); def
    /// when missing, empty, not a number, or not finite.
    double ReadFloat(const QString& section, const QString& key, double def) const;
    /// A Boolean stored as a whole number: 0 is false, any other whole number true ("5" is true);
    /// def when missing or not a whole number ("x", "true").
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    /// Sets the value text, adding the key (at the end of its section) and the section (at the end
    /// of the file) when missing. False, and nothing changed, when the section name is empty or
    /// holds "]" or a line break, the key is empty, begins with "[", ";" or "#", or holds "=" or a
    /// line break, or the value holds a line break: such texts could not be read back as written.
    /// Blanks around the value are dropped (they would be on reading).
    bool WriteString(const QString& section, const QString& key, const QString& value);
    /// Decimal text.
    bool WriteInteger(const QString& section, const QString& key, int value);
    /// The general number text with the decimal separator of the format settings in force ("1,15"
    /// under German settings); ReadFloat reads both separators. A value that is not finite is
    /// refused (false, nothing changed).
    bool WriteFloat(const QString& section, const QString& key, double value);
    /// "1" or "0".
    bool WriteBool(const QString& section, const QString& key, bool value);

    /// Removes the key's line (the first occurrence); nothing when missing.
    void DeleteKey(const QString& section, const QString& key);
    /// Removes the section's header and every line up to the next section (the first occurrence).
    void EraseSection(const QString& section);

private:
    enum class LineKind { Other, Section, Key };
    struct Line {
        QString raw;        // the line as read or last written, without line end
        LineKind kind = LineKind::Other;
        QString name;       // section or key name (trimmed)
        qsizetype valueStart = 0; // key lines: where the value text begins in raw
        QString value;      // key lines: the value (trimmed)
    };

    static Line parseLine(const QString& raw);
    /// Index of the first header line of section, or -1.
    qsizetype findSection(const QString& section) const;
    /// End (exclusive) of the section whose header is at index header.
    qsizetype sectionEnd(qsizetype header) const;
    /// Index of the first line of key within the section whose header is at index header, or -1.
    qsizetype findKey(qsizetype header, const QString& key) const;
    const Line* findValue(const QString& section, const QString& key) const;
    bool setError(QString* errorText, const QString& message);

    QString fileName_;
    std::vector<Line> lines_;
    bool bom_ = false;
    bool crlf_ = false;
    bool loadFailed_ = false;
    QString errorText_;
};

/// Decodes bytes of the Windows-1252 code page (the bytes 0x80..0x9F hold the typographic
/// characters of that code page; the five bytes it leaves undefined map to the same control
/// characters as in Latin-1).
QString DecodeWindows1252(const QByteArray& bytes);
