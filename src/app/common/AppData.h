#pragma once
// The program's shared application data: folders, release code, provider, language, data version,
// unit texts, air density and the user's data. One TAppData object is owned by the main window and
// handed to the viewer, the tender texts and the downloads, which read it.

#include "ConfigFiles.h"

#include <QString>

#include <memory>

class TListOfFans;

/// Project data printed on the data sheet (filled by the print options).
struct TProjectData {
    QString Name, No, Contact, Street, HouseNo, Country, City, PostCode, Comment;
    bool PrintSB = false;
    bool PrintDrawing = false;
    void Clear() { *this = TProjectData(); }
};

/// The language of the program's texts (German).
inline constexpr quint16 kProgramLanguage = 1031;

struct TAppData {
    TAppData();
    ~TAppData();
    TAppData(const TAppData&) = delete;
    TAppData& operator=(const TAppData&) = delete;

    // Folders, each with a trailing "/". Empty until the start-up has set them.
    QString AppFolder;      ///< folder of the executable
    QString DataFolder;     ///< AppFolder + "Source/"
    QString ResFolder;      ///< DataFolder + "res/"
    QString DownloadFolder; ///< DataFolder + "Data/"
    QString DrawingFolder;  ///< DownloadFolder + "Drawing/"
    QString WiringFolder;   ///< DownloadFolder + "WD/"
    QString PicsFolder;     ///< ResFolder + "pics/" (the unpacked picture archive)
    QString PrintPicFolder; ///< PicsFolder + "300er/"
    QString TilePicFolder;  ///< PicsFolder + "80er/"
    QString AccFolder;      ///< PicsFolder + "ACC/"

    /// Release code every catalogue entry must carry to be shown.
    QString ReleaseCode = QStringLiteral("TAR");
    QString DBProvider = QString::fromLatin1(kDefaultDBProvider);
    /// Catalogue and picture-archive passwords, from "DBConn.cfg" only; never logged.
    QString CatalogPassword;
    QString ArchivePassword;
    /// Base address of the download server, ending in "/" ("DBConn.cfg"); empty: local files only.
    QString DownloadURL;
    /// Address of the update control file ("DBConn.cfg" UpdateURL); empty: no update server.
    QString UpdateURL;
    QString DataVersion, DataDate;
    quint16 LanguageID = kProgramLanguage;

    /// The user's settings ("Zorvex.ini"): address, filters, air density, sound unit system,
    /// tender-text line length and the last operating point.
    TAppSettings Settings;

    // Units.
    QString SoundPowerSymbol, SoundPowerSymbolHTML, SoundUnitText;
    QString VolumeUnitText = QStringLiteral("m³/h");
    QString PressureUnitText = QStringLiteral("Pa");

    TProjectData ProjectData;
    /// The catalogue tree; created by the start-up.
    std::unique_ptr<TListOfFans> ListOfFans;
    /// Page last shown in the settings dialog.
    int LastSettingsPage = 0;
};
