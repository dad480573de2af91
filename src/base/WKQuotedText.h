#pragma once
// The double-quoted item shared by the program's list texts (comma texts of the catalogue tree,
// blank-separated lists of the XML form): inside the quotes a doubled quote stands for one.

#include <QString>

/// Item in double quotes, each quote inside doubled.
QString QuoteItem(const QString& Item);

/// Reads the quoted item whose opening quote stands at Text[Pos]: its content, with each doubled
/// quote read as one. Pos ends after the closing quote, or at the end of Text when the quote is
/// never closed (the rest of Text is then the content).
QString ReadQuotedItem(const QString& Text, qsizetype& Pos);
