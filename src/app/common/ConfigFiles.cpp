// Reading and writing the configuration files: the user settings of "Zorvex.ini" with their
// defaults, the update state of "Zorvex.cfg", the connection settings of "DBConn.cfg", renaming
// the older files without replacing, and the unit texts of a sound unit system.
#include "ConfigFiles.h"

#include "base/WKIniFile.h"
#include "base/WKNumbers.h"
#include "base/WKPath.h"
#include "platform/core/FloatText.h"
#include "platform/core/TextChars.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString inFolder(const QString& folder, const char* name)
{
    return WKJoinPath(folder, QString::fromLatin1(name));
}

bool fail(QString* errorText, const QString& message)
{
    if (errorText)
        *errorText = message;
    return false;
}

const QString kVersions = QStringLiteral("Versions");
const QString kAddress = QStringLiteral("Address");
const QString kSelection = QStringLiteral("Selection");
const QString kSettings = QStringLiteral("Settings");
const QString kMaxLengths = QStringLiteral("MaxLengths");
const QString kOperatingPoint = QStringLiteral("OperatingPoint");
const QString kUpdateInfo = QStringLiteral("UpdateInfo");

/// The settings format the writer produces.
const QString kConfigVersion = QStringLiteral("3.1");

/// The [Address] keys in file order with the field each one fills.
struct AddressKey {
    const char* key;
    QString TAddress::*field;
};
constexpr AddressKey kAddressKeys[] = {
    {"Company", &TAddress::Firma},        {"Street", &TAddress::Strasse},   {"House", &TAddress::HausNummer},
    {"Country", &TAddress::LandCode},     {"PostCode", &TAddress::PLZ},     {"City", &TAddress::Stadt},
    {"Phone", &TAddress::Telefon},        {"EMail", &TAddress::EMail},      {"Web", &TAddress::Web},
    {"PoC", &TAddress::MyName},           {"PoCPhone", &TAddress::MyPhone}, {"PoCEMail", &TAddress::MyEMail},
    {"PoCInitials", &TAddress::MyInitials},
};

/// Loads the update-state file for a change, sets one key and writes it back.
bool writeUpdateKey(const QString& appFolder, const QString& key, int value, QString* errorText)
{
    TWKIniFile ini;
    if (!ini.Load(inFolder(appFolder, kUpdateInfoFileName), errorText))
        return false;
    ini.WriteInteger(kUpdateInfo, key, value);
    return ini.Save(errorText);
}

/// value when the number entry that shows it takes its text; else fallback.
double entryValueOr(double value, double fallback)
{
    return IsNumberEntryText(fs::floatToStr(value), kSettingsNumberChars, false) ? value : fallback;
}

} // namespace

bool IsValidAirDensity(double density)
{
    return density >= kMinAirDensity && density <= kMaxAirDensity;
}

void SetDefaultSettings(TAppSettings& settings)
{
    settings = TAppSettings{};
}

TSettingsRead ReadSettingsFile(const QString& appFolder, TAppSettings& settings, QString* errorText)
{
    const QString path = inFolder(appFolder, kSettingsFileName);
    const QString oldPath = inFolder(appFolder, kOldSettingsFileName);
    if (QFileInfo::exists(oldPath))
        RenameNoReplace(oldPath, path); // with a current file present the old one stays

    // When the old file could not be renamed and there is no current one, its settings are still
    // read, so that the next write carries them over instead of the defaults.
    const QString source = QFileInfo::exists(path) ? path : oldPath;
    if (!QFileInfo::exists(source)) {
        SetDefaultSettings(settings);
        return TSettingsRead::Defaults;
    }
    TWKIniFile ini;
    if (!ini.Load(source, errorText)) {
        SetDefaultSettings(settings);
        return TSettingsRead::Failed;
    }
    const TAppSettings defaults;
    // [Versions] Config names the format the file was written in; every format so far reads alike.
    // The address prints on every data sheet and tender text and fills the settings dialog's
    // entries: a character a page shows as an empty box goes here, once, and a tab or line break
    // (a lone CR stays inside a line of the file) becomes a blank, as the entries make it.
    settings.Address.Clear();
    if (ini.SectionExists(kAddress))
        for (const AddressKey& k : kAddressKeys)
            settings.Address.*k.field
                = fs::singleLineText(ini.ReadString(kAddress, QString::fromLatin1(k.key), QString())).trimmed();

    settings.Filter.f50Hz = ini.ReadBool(kSelection, QStringLiteral("50Hz"), defaults.Filter.f50Hz);
    settings.Filter.f60Hz = ini.ReadBool(kSelection, QStringLiteral("60Hz"), defaults.Filter.f60Hz);
    settings.Filter.AC = ini.ReadBool(kSelection, QStringLiteral("AC"), defaults.Filter.AC);
    settings.Filter.EC = ini.ReadBool(kSelection, QStringLiteral("EC"), defaults.Filter.EC);

    const double density = ini.ReadFloat(kSettings, QStringLiteral("AirDensity"), defaults.AirDensity);
    settings.AirDensity = IsValidAirDensity(density) ? entryValueOr(density, defaults.AirDensity) : defaults.AirDensity;
    settings.HideCat = ini.ReadBool(kSettings, QStringLiteral("HideCat"), defaults.HideCat);
    settings.TenderTextMaxLength = ini.ReadInteger(kMaxLengths, QStringLiteral("TenderText"), defaults.TenderTextMaxLength);
    const int unit = ini.ReadInteger(kSettings, QStringLiteral("LwAUnitSystem"), defaults.NoiseUnitSystem);
    settings.NoiseUnitSystem = quint8(std::clamp(unit, 0, 1));
    const double airflow = ini.ReadFloat(kOperatingPoint, QStringLiteral("Airflow"), defaults.OPAirflow);
    const double pressure = ini.ReadFloat(kOperatingPoint, QStringLiteral("Pressure"), defaults.OPPressure);
    settings.OPAirflow = entryValueOr(airflow, defaults.OPAirflow);
    settings.OPPressure = entryValueOr(pressure, defaults.OPPressure);
    return TSettingsRead::Read;
}

bool WriteSettingsFile(const QString& appFolder, const TAppSettings& settings, QString* errorText)
{
    if (appFolder.isEmpty() || !QFileInfo(appFolder).isDir())
        return fail(errorText, QStringLiteral("%1: the program folder does not exist; settings not written").arg(appFolder));
    const QString path = inFolder(appFolder, kSettingsFileName);
    TWKIniFile ini;
    if (!ini.Load(path, errorText))
        return false;

    // One value that cannot be stored as it is never costs the others: an address line's breaks
    // become blanks (its characters no document may hold go), and a float that is not finite
    // leaves the key's earlier value in the file.
    ini.WriteString(kVersions, QStringLiteral("Config"), kConfigVersion);
    for (const AddressKey& k : kAddressKeys)
        ini.WriteString(kAddress, QString::fromLatin1(k.key), fs::singleLineText(settings.Address.*k.field));
    ini.WriteBool(kSelection, QStringLiteral("50Hz"), settings.Filter.f50Hz);
    ini.WriteBool(kSelection, QStringLiteral("60Hz"), settings.Filter.f60Hz);
    ini.WriteBool(kSelection, QStringLiteral("AC"), settings.Filter.AC);
    ini.WriteBool(kSelection, QStringLiteral("EC"), settings.Filter.EC);
    if (IsValidAirDensity(settings.AirDensity))
        ini.WriteFloat(kSettings, QStringLiteral("AirDensity"), settings.AirDensity);
    ini.WriteInteger(kSettings, QStringLiteral("LwAUnitSystem"), settings.NoiseUnitSystem);
    ini.WriteBool(kSettings, QStringLiteral("HideCat"), settings.HideCat);
    ini.WriteInteger(kMaxLengths, QStringLiteral("TenderText"), settings.TenderTextMaxLength);
    ini.WriteFloat(kOperatingPoint, QStringLiteral("Airflow"), settings.OPAirflow);
    ini.WriteFloat(kOperatingPoint, QStringLiteral("Pressure"), settings.OPPressure);
    return ini.Save(errorText);
}

bool ReadUpdateInfo(const QString& appFolder, TUpdateInfo& info, QString* errorText)
{
    info = TUpdateInfo{};
    const QString path = inFolder(appFolder, kUpdateInfoFileName);
    if (!QFileInfo::exists(path))
        return true;
    TWKIniFile ini;
    if (!ini.Load(path, errorText))
        return false;
    info.UpdateID = ini.ReadInteger(kUpdateInfo, QStringLiteral("UpdateID"), 0);
    info.UserUpdate = ini.ReadBool(kUpdateInfo, QStringLiteral("UserUpdate"), false);
    // A requested update is attempted at this start only.
    ini.WriteBool(kUpdateInfo, QStringLiteral("UserUpdate"), false);
    return ini.Save(errorText);
}

bool WriteUpdateID(const QString& appFolder, int updateId, QString* errorText)
{
    return writeUpdateKey(appFolder, QStringLiteral("UpdateID"), updateId, errorText);
}

bool WriteUserUpdate(const QString& appFolder, bool userUpdate, QString* errorText)
{
    return writeUpdateKey(appFolder, QStringLiteral("UserUpdate"), userUpdate ? 1 : 0, errorText);
}

bool WriteUpdateInfoAtClose(const QString& appFolder, QString* errorText)
{
    const QString oldPath = inFolder(appFolder, kOldUpdateInfoFileName);
    if (QFileInfo::exists(oldPath))
        RenameNoReplace(oldPath, inFolder(appFolder, kUpdateInfoFileName)); // a current file stays
    return WriteUpdateID(appFolder, 0, errorText);
}

bool ReadConnectionConfig(const QString& appFolder, TConnectionConfig& config, QString* errorText)
{
    config = TConnectionConfig{};
    const QString path = inFolder(appFolder, kConnectionFileName);
    if (!QFileInfo::exists(path))
        return true;
    TWKIniFile ini;
    if (!ini.Load(path, errorText))
        return false;
    const QString section = QStringLiteral("Connection");
    const QString provider = ini.ReadString(section, QStringLiteral("Provider"), QString());
    if (!provider.isEmpty())
        config.Provider = provider;
    config.CatalogPassword = ini.ReadString(section, QStringLiteral("CatalogPassword"), QString());
    config.ArchivePassword = ini.ReadString(section, QStringLiteral("ArchivePassword"), QString());
    config.DownloadURL = ini.ReadString(section, QStringLiteral("DownloadURL"), QString()).trimmed();
    if (!config.DownloadURL.isEmpty() && !config.DownloadURL.endsWith(QLatin1Char('/')))
        config.DownloadURL += QLatin1Char('/');
    config.UpdateURL = ini.ReadString(section, QStringLiteral("UpdateURL"), QString()).trimmed();
    return true;
}

bool RenameNoReplace(const QString& from, const QString& to, QString* errorText)
{
    const QByteArray f = QFile::encodeName(from);
    const QByteArray t = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return true;
    int err = errno;
    if (err == EINVAL || err == ENOSYS) {
        // File systems without the no-replace rename: a hard link cannot replace an existing
        // name either; the old name is removed once the new one exists.
        if (::link(f.constData(), t.constData()) == 0) {
            ::unlink(f.constData());
            return true;
        }
        err = errno;
    }
    return fail(errorText, QStringLiteral("%1 cannot be renamed to %2: %3")
                               .arg(from, to, QString::fromLocal8Bit(std::strerror(err))));
}
