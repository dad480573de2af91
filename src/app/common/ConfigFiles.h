#pragma once
// The program's three configuration files in the program folder, read and written through
// TWKIniFile (layout, comments and unknown keys of a file are kept when it is written):
//
//   "DBConn.cfg"  [Connection] Provider, CatalogPassword, ArchivePassword   (never written)
//   "Zorvex.cfg"  [UpdateInfo] UpdateID, UserUpdate                         (update state)
//   "Zorvex.ini"  user settings: address, filters, units, tender-text length, operating point
//
// Older names are taken over: "Tarnivo.ini" becomes "Zorvex.ini" when the settings are read, and
// "KFX.cfg" becomes "Zorvex.cfg" at close; an existing file of the new name is never replaced.
// The routines here hold no state and show nothing: each returns what it read or whether it
// worked, with a message naming the file for the caller to show or log.

#include "base/WKAddress.h"

#include <QString>
#include <QtGlobal>

// ---------------------------------------------------------------------------------------------
// File names

inline constexpr const char* kSettingsFileName = "Zorvex.ini";
inline constexpr const char* kOldSettingsFileName = "Tarnivo.ini";
inline constexpr const char* kUpdateInfoFileName = "Zorvex.cfg";
inline constexpr const char* kOldUpdateInfoFileName = "KFX.cfg";
inline constexpr const char* kConnectionFileName = "DBConn.cfg";

/// The provider every catalogue and text-database connection uses unless "DBConn.cfg" names one.
inline constexpr const char* kDefaultDBProvider = "Microsoft.JET.OLEDB.4.0";

// ---------------------------------------------------------------------------------------------
// "Zorvex.ini": user settings

/// The pressed states of the four filter buttons of the category page.
struct TFilterState {
    bool f50Hz = true;
    bool f60Hz = false;
    bool AC = false;
    bool EC = true;
    bool operator==(const TFilterState&) const = default;
};

/// Air densities the program accepts, in kg/m³; values outside leave the last valid value.
inline constexpr double kMinAirDensity = 0.5;
inline constexpr double kMaxAirDensity = 2.0;
/// Default air density in kg/m³.
inline constexpr double kDefaultAirDensity = 1.15;

/// True when density (kg/m³) lies within [kMinAirDensity, kMaxAirDensity]; false for NaN.
bool IsValidAirDensity(double density);

/// Characters the number entries of these settings take (the viewer's airflow and pressure, the
/// settings dialog's air density): 15 digits keep every value a finite number the engine can use.
inline constexpr int kSettingsNumberChars = 15;

/// Everything "Zorvex.ini" holds. The member initialisers are the defaults of a first start.
struct TAppSettings {
    TAddress Address;
    TFilterState Filter;
    double AirDensity = kDefaultAirDensity; ///< kg/m³, within [kMinAirDensity, kMaxAirDensity]
    quint8 NoiseUnitSystem = 1;             ///< 0 unweighted, 1 A-weighted sound data
    bool HideCat = false;                   ///< kept and written back; no other effect
    int TenderTextMaxLength = 40;           ///< line length of saved tender texts; 0 or less: no wrapping
    double OPAirflow = 0;                   ///< operating point put into the viewer at start-up, m³/h
    double OPPressure = 0;                  ///< operating point put into the viewer at start-up, Pa
    bool operator==(const TAppSettings&) const = default;
};

/// The settings of a first start: empty address, 50 Hz and EC pressed, 60 Hz and AC released,
/// A-weighted sound, 1.15 kg/m³, operating point 0/0, HideCat off, tender texts 40 wide.
void SetDefaultSettings(TAppSettings& settings);

/// How ReadSettingsFile ended.
enum class TSettingsRead {
    Read,     ///< the file was read (missing keys and values that do not convert got their defaults)
    Defaults, ///< there is no settings file: the defaults of a first start were applied
    Failed,   ///< the file exists but could not be read: defaults applied, errorText says why;
              ///< the caller must not write the settings back over the unread file
};

/// Reads "Zorvex.ini" from appFolder into settings. First an old "Tarnivo.ini" is renamed to
/// "Zorvex.ini" unless that exists (then the old file stays); should the rename fail while no
/// "Zorvex.ini" exists, the old file is read in its place. Without a settings file the
/// defaults apply. An [Address] section is read key by key (missing keys give empty fields); no
/// such section clears the address. An address field comes as the settings dialog's entries
/// keep it (fs::singleLineText): without control characters and the other characters no document
/// may hold, a tab or a line break (a lone CR) made a blank, blanks at either end trimmed. Section and key names are found in any letter case. A sound
/// unit other than 0 or 1 is clamped to them; an air density outside 0.5 .. 2.0 kg/m³, or one that
/// does not convert, gives 1.15; an operating-point value that does not convert gives 0. A number
/// its entry would refuse (IsNumberEntryText of its text: a sign, an exponent, more than
/// kSettingsNumberChars characters) gets its default as well, so a damaged file never puts into an
/// entry what could not be typed there, nor is it written back.
TSettingsRead ReadSettingsFile(const QString& appFolder, TAppSettings& settings, QString* errorText = nullptr);

/// Writes settings into "Zorvex.ini" in appFolder, in the order [Versions] Config = "3.1",
/// [Address] (13 keys), [Selection], [Settings], [MaxLengths], [OperatingPoint] for a new file;
/// an existing file keeps its layout, comments and other keys, only the values change. Floats are
/// written with the decimal separator of the format settings in force ("1,15" under German
/// settings). A value that cannot be stored as it is never stops the others: an address field is
/// written on one line (fs::singleLineText: line breaks and tabs as blanks, the characters no
/// document may hold left out), and an air density outside its range or an operating
/// point that is not a finite number leaves that key's earlier value. False with errorText, and
/// the file unchanged, when appFolder does not exist, the existing file cannot be read or the file
/// cannot be written.
bool WriteSettingsFile(const QString& appFolder, const TAppSettings& settings, QString* errorText = nullptr);

// ---------------------------------------------------------------------------------------------
// "Zorvex.cfg": update state

struct TUpdateInfo {
    int UpdateID = 0;        ///< update runs counted since the last normal close
    bool UserUpdate = false; ///< the user asked for an update in the about dialog
};

/// Reads "Zorvex.cfg" in appFolder; without the file the defaults (0, false) come back and no file
/// is created. When the file exists, UserUpdate = 0 is written back at once (so a requested
/// update is attempted at one start only); its other keys and lines stay. False with errorText
/// when the file exists but cannot be read or written (the values read, or the defaults, are
/// still returned in info).
bool ReadUpdateInfo(const QString& appFolder, TUpdateInfo& info, QString* errorText = nullptr);

/// Writes [UpdateInfo] UpdateID into "Zorvex.cfg" (created when missing); other keys stay.
bool WriteUpdateID(const QString& appFolder, int updateId, QString* errorText = nullptr);
/// Writes [UpdateInfo] UserUpdate as "1" or "0" (the about dialog's update request).
bool WriteUserUpdate(const QString& appFolder, bool userUpdate, QString* errorText = nullptr);

/// The close step of the update state: an old "KFX.cfg" is renamed to "Zorvex.cfg" when that does
/// not exist (otherwise the old file stays), then UpdateID = 0 is written. False with errorText
/// when the write fails.
bool WriteUpdateInfoAtClose(const QString& appFolder, QString* errorText = nullptr);

// ---------------------------------------------------------------------------------------------
// "DBConn.cfg": connection settings

struct TConnectionConfig {
    QString Provider = QString::fromLatin1(kDefaultDBProvider);
    QString CatalogPassword; ///< password of the catalogue and text databases; empty when not set
    QString ArchivePassword; ///< password of the picture archive "resp.dat"; empty when not set
    /// Base address of the download server (drawings, wiring diagrams, documents), ending in "/";
    /// empty when not set: pictures are then taken from the local folders only.
    QString DownloadURL;
    /// Address of the update control file ("…/Update/ZORVEX.INF"); empty: no update server.
    QString UpdateURL;
};

/// Reads [Connection] Provider, CatalogPassword, ArchivePassword, DownloadURL (a "/" is added
/// when missing) and UpdateURL from "DBConn.cfg" in appFolder.
/// Without the file, or for missing keys, the defaults stay (the default provider, empty
/// passwords). An empty Provider value also keeps the default. False with errorText when the
/// file exists but cannot be read. The passwords are never written anywhere by the program.
bool ReadConnectionConfig(const QString& appFolder, TConnectionConfig& config, QString* errorText = nullptr);

// ---------------------------------------------------------------------------------------------
// Renaming without replacing

/// Renames from to to unless to exists, atomically (no other process can create to in between).
/// True when renamed. False when from does not exist, to exists (both files then stay as they
/// were) or the file system refuses.
bool RenameNoReplace(const QString& from, const QString& to, QString* errorText = nullptr);
