#pragma once
// The RTF parser: its group state and the steps it takes, shared by the reading of the text
// (RtfReader.cpp: groups, text, pictures) and the meaning of the control words
// (RtfControlWords.cpp). Internal to the RTF reader.

#include "platform/richtext/CodePage.h"
#include "platform/richtext/RtfBuilder.h"
#include "platform/richtext/RtfReader.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

#include <string_view>
#include <vector>

namespace fs::richtext::detail {

/// Where the characters of the current group go.
enum class Dest { Text, FontTable, ColourTable, Picture, Skip };

/// The state a group takes over from the group around it and drops when it closes.
struct GroupState {
    RtfCharProps ch;
    RtfParaProps para;
    Dest dest = Dest::Text;
    int uc = 1;
};

/// The \pict group being read: its kind, the bytes decoded from its hex digits so far and its
/// sizes (\picw, \pich in pixels, for metafiles in 0.01 mm; \picwgoal, \pichgoal in twips;
/// scales in per cent).
struct Picture {
    enum Kind { Unknown, Png, Jpeg, Emf, Wmf, Other } kind = Unknown;
    QByteArray data;
    int highNibble = -1;
    int picW = 0, picH = 0, goalW = 0, goalH = 0, scaleX = 100, scaleY = 100;
};

/// Reads one RTF text into the document builder (see readRtf).
class Parser {
public:
    Parser(const QByteArray& rtf, QTextDocument& doc, bool literalUtf8)
        : in_(rtf)
        , builder_(doc)
        , literalUtf8_(literalUtf8)
    {
    }

    bool run(QString* error, RtfReadInfo& info);

private:
    GroupState& st() { return stack_.back(); }
    void controlWord(std::string_view word, bool hasParam, int param);
    void controlSymbol(char c);
    void textByte(unsigned char c);
    void hexByte(unsigned char b);
    void appendText(QStringView s);
    void flushBytes();
    void flushText();
    void groupClosed(const GroupState& closed);
    void finishPicture();
    void finishMetafile(const Picture& p);
    int codePage() const;
    /// Enters a font of the font table (its number and name).
    void addFont(int number, const QString& name);
    bool consumeFallback();

    const QByteArray& in_;
    qsizetype pos_ = 0;
    detail::RtfBuilder builder_;
    bool literalUtf8_;
    std::vector<GroupState> stack_;
    int ansiCodePage_ = 1252;
    QHash<int, int> fontCodePages_;
    bool symbolFont_ = false; ///< the font table names the "Symbol" font
    CodePageDecoder decoder_;
    QByteArray bytes_;  ///< 8-bit text waiting for decoding
    bool bytesLiteral_ = false;
    int bytesCodePage_ = 1252;
    QString text_;      ///< decoded text waiting for the builder
    int skipFallback_ = 0;
    bool star_ = false;
    // Font and colour tables
    int tableFont_ = -1;
    QString fontName_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colourSet_ = false;
    Picture pict_;
    RtfReadInfo* info_ = nullptr;
};

// Called for every text byte and control word, and from both files of the parser: defined here so
// that it stays inlined.
inline bool Parser::consumeFallback()
{
    if (skipFallback_ > 0) {
        --skipFallback_;
        return true;
    }
    return false;
}

} // namespace fs::richtext::detail
