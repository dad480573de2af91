#pragma once
// The tables of the three text databases, and the one place their names are written: the short
// descriptions ("TexteKB" of the short-description database), the tender texts ("TexteA" of the
// tender-text database, with the pictures painted over them in "PicContainer") and the text
// modules ("TextBausteine" of the text-module database). A text row is found by its key column
// "Kennung" and holds one column per language, named by the language's short cut (LangColumnName).
//
// The readers take a language number such as 1031 and give the stored text as it stands (RTF or
// plain text). The key reaches the SQL only through the engine's safe quoting, so it is always
// compared as a value. Each gives the empty text when the connection is nullptr, the key is empty,
// the language is not in 1…65535 or is not in the catalogue's language list, or the row or its
// language column is missing. A closed connection is opened with the string it carries.

#include "base/WKDBConn.h"

#include <QString>

/// "TexteKB": the short descriptions.
QString ShortDescriptionTable();
/// "TexteA": the tender texts (and the accessories' tender texts).
QString TenderTextTable();
/// "PicContainer": the pictures of the tender texts.
QString TenderPictureTable();
/// "TextBausteine": the text modules.
QString TextModuleTable();
/// "Kennung": the key column of every text table.
QString TextKeyColumn();

/// The short description of key in the language, from table "TexteKB" of the connection.
QString ReadShortDescription(TADOConnection* connection, const QString& key, int lang);
/// The tender text of key in the language, from table "TexteA" of the connection.
QString ReadTenderText(TADOConnection* connection, const QString& key, int lang);
/// The text module of key (the whole placeholder, markers included) in the language, from table
/// "TextBausteine" of the connection.
QString ReadTextModule(TADOConnection* connection, const QString& key, int lang);
