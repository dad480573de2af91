#pragma once
// The tables of the sample data set, one definition per table (column names and catalogue types),
// grouped by the file that holds them. Columns that the program reads bare from a join stand in
// exactly one of the joined tables, so that no unqualified name is ambiguous.

#include "samplegen/SqliteFile.h"

#include <string_view>
#include <vector>

namespace fs::samplegen::schema {

/// The table definition of that name; the name must be one of the definitions below.
const TableDef& table(std::string_view name);

/// The tables of each file, in creation order.
const std::vector<const TableDef*>& catalogueTables(); // KFX.mdb
const std::vector<const TableDef*>& langStrTables();   // LangStr.mdb
const std::vector<const TableDef*>& shortTextTables(); // TxtSDesc.mdb
const std::vector<const TableDef*>& tenderTables();    // TxtTender.mdb
const std::vector<const TableDef*>& moduleTables();    // TxtBS.mdb

/// Indexes of the catalogue: the curve and noise rows of a fan type are found by their key and
/// read in key order from a few pages.
const std::vector<IndexDef>& catalogueIndexes();

/// Language columns of the translation and text tables: the ShortCut of each released language
/// (German 1031 and English 1033) with its "_Date" column.
inline constexpr const char* kGermanColumn = "de";
inline constexpr const char* kEnglishColumn = "en";

} // namespace fs::samplegen::schema
