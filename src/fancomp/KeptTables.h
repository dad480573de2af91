#pragma once
// Catalogue rows that many fan types share and that every type load reads by a key of its own:
// the ErP rating rows and NCC values of a category, and the heating factors and documentation of
// a motor. A run of type loads over a catalogue that does not change meanwhile (the selection
// search's check) reads each key once and takes the rows from here afterwards.

#include "fancomp/KesvanErP.h"
#include "fancomp/KesvanRecords.h"

#include <QString>

#include <map>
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
