#pragma once
// Program-wide number and date format settings: the decimal and thousand separators and the date
// and time formats that number texts are written and read with. Every layer reads them from here;
// tests override them for one scope with ScopedFormatSettings.

#include <QChar>
#include <QLocale>
#include <QString>

namespace fs {

struct FormatSettings {
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QChar dateSeparator = QLatin1Char('.');
    QChar timeSeparator = QLatin1Char(':');
    QString shortDateFormat = QStringLiteral("dd.MM.yyyy"); ///< QDate format text
    QString longTimeFormat = QStringLiteral("HH:mm:ss");    ///< QTime format text

    /// Settings taken from the system locale of this process (fromLocale of QLocale::system()).
    static FormatSettings fromSystemLocale();
    /// Settings of a locale in the form the program reads and writes dates with: the locale's
    /// decimal and thousand separators; its short date with a four-digit year ("dd.MM.yy" becomes
    /// "dd.MM.yyyy") and a month number; its long time without the time-zone name ("HH:mm:ss t"
    /// becomes "HH:mm:ss"); the date and time separators those formats use. The C locale, whose
    /// short date names the month, gets the invariant settings ("1,234.5", "03/05/2026",
    /// "14:07:09").
    static FormatSettings fromLocale(const QLocale& locale);
    /// German settings ("1.234,5", "05.03.2026"), the program's own language.
    static FormatSettings german();
    /// English settings with "." as decimal separator ("1,234.5", "03/05/2026").
    static FormatSettings english();
};

/// The settings in force. Initialised from the system locale on first use.
const FormatSettings& formatSettings();
/// Replaces the settings in force (used at start-up and by ScopedFormatSettings).
void setFormatSettings(const FormatSettings& settings);

/// Puts other settings in force for the lifetime of the object and restores the previous ones.
class ScopedFormatSettings {
public:
    explicit ScopedFormatSettings(const FormatSettings& settings);
    ~ScopedFormatSettings();
    ScopedFormatSettings(const ScopedFormatSettings&) = delete;
    ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

private:
    FormatSettings previous_;
};

} // namespace fs
