#pragma once
// Catalogue rows that many fan types share and that every type load reads by a key of its own:
// the ErP rating rows and NCC values of a category, and the heating factors and documentation of
// a motor. A run of type loads over a catalogue that does not change meanwhile (the selection
// search's check) reads each key once and takes the rows from here afterwards.

#include "fancomp/KesvanErP.h"
#include "fancomp/KesvanRecords.h"

#include <QString>

#include <utility>

#include <map>
#include <optional>
#include <vector>

struct TKeptTables {
    /// "Motor_HtDef" row of a heating key.
    struct THeatFactors {
        bool found = false;
        double A = 0.0, B = 0.0, C = 0.0, D = 0.0, E = 0.0;
    };
    /// "ZubDoku" row of a motor's article number, as read.
    struct TMotorDoc {
        bool found = false;
        QString drawingID, shortCut, picture, pdfFile, aText, kbText;
        double width = 0.0, height = 0.0, depth = 0.0;
    };

    std::map<int, std::vector<TErPValue>> erp; ///< by ErP category
    std::map<int, TNCCValues> ncc;             ///< by NCC category
    std::map<QString, THeatFactors> motorHeat; ///< by heating key ("HtID")
    std::map<QString, TMotorDoc> motorDocs;    ///< by the motor's article number
};

/// The value Kept holds under Key; otherwise the value ReadValue reads, which Kept (when given)
/// then holds. ReadValue returns an empty optional when it could read nothing (no catalogue):
/// nothing is kept then and an empty value is returned.
template <typename Map, typename Read>
typename Map::mapped_type KeptOrRead(Map* Kept, const typename Map::key_type& Key, Read&& ReadValue)
{
    if (Kept) {
        const auto kept = Kept->find(Key);
        if (kept != Kept->end())
            return kept->second;
    }
    std::optional<typename Map::mapped_type> value = ReadValue();
    if (!value)
        return {};
    if (Kept)
        Kept->emplace(Key, *value);
    return std::move(*value);
}
