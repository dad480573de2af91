#pragma once
// The language-string database and the three text databases of the sample data set. Texts are
// short RTF documents holding every kind of placeholder the program resolves.

#include "samplegen/SqliteFile.h"

#include <QString>
#include <QStringList>

namespace fs::samplegen {

void writeLanguageStrings(SqliteFile& file); // LangStr.mdb: Translations
void writeShortTexts(SqliteFile& file);      // TxtSDesc.mdb: TexteKB
void writeTenderTexts(SqliteFile& file);     // TxtTender.mdb: TexteA, PicContainer, PicContainerOld
void writeTextModules(SqliteFile& file);     // TxtBS.mdb: TextBausteine

/// An RTF document of the paragraphs (Windows-1252 escapes for accented letters, \u for others);
/// a paragraph starting with "\qc " or "\qr " is centred or right-aligned.
QString rtfDocument(const QStringList& paragraphs);

} // namespace fs::samplegen
