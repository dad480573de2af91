// make_update_manifest: writes the signed control file of an update folder, or a new key pair.
//   make_update_manifest --key <private.pem> --version <x.y.z> [--date dd/mm/yyyy] [--force]
//                        [--valid-days <n>] [--app-version <x.y.z>] [--exe KFX] <folder>
//   make_update_manifest --generate-key <private.pem> --public-key-file <keys file>
#include "base/update/UpdateManifest.h"
#include "updatesign/UpdateSigner.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

// Runs in one of two modes: with --generate-key it writes a key pair and returns before any
// signing option is checked, otherwise it signs one update folder. It exits with 0 on success, 1
// when a file cannot be read, written or signed, and 2 for missing or out-of-range arguments.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Writes the signed update control file of an update folder."));
    p.addHelpOption();
    const QCommandLineOption key(
        QStringLiteral("key"), QStringLiteral("Ed25519 private key (PEM)."), QStringLiteral("file"));
    const QCommandLineOption version(
        QStringLiteral("version"), QStringLiteral("Update version."), QStringLiteral("x.y.z"));
    const QCommandLineOption date(
        QStringLiteral("date"), QStringLiteral("Update date (default today)."), QStringLiteral("dd/mm/yyyy"));
    const QCommandLineOption force(QStringLiteral("force"), QStringLiteral("Mark the update as forced."));
    // The default is passed as text because parser values are strings; it is parsed and
    // range-checked only after the mode is chosen.
    const QCommandLineOption validDays(QStringLiteral("valid-days"),
        QStringLiteral("Days from today (UTC) the program uses the control file (default %1); sign again before.")
            .arg(fs::updatesign::kDefaultValidDays),
        QStringLiteral("n"), QString::number(fs::updatesign::kDefaultValidDays));
    const QCommandLineOption appVersion(
        QStringLiteral("app-version"), QStringLiteral("Version of the program file."), QStringLiteral("x.y.z"));
    const QCommandLineOption exe(QStringLiteral("exe"), QStringLiteral("Name of the program file (default KFX)."),
        QStringLiteral("name"), QStringLiteral("KFX"));
    const QCommandLineOption generate(
        QStringLiteral("generate-key"), QStringLiteral("Write a new private key."), QStringLiteral("file"));
    const QCommandLineOption publicFile(QStringLiteral("public-key-file"),
        QStringLiteral("Append the new public key (base64) to this keys file."), QStringLiteral("file"));
    p.addOptions({ key, version, date, force, validDays, appVersion, exe, generate, publicFile });
    p.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("The update folder (with app/ and data/)."));
    // process() handles --help and unknown options itself and exits the program before any code
    // below runs.
    p.process(app);
    QTextStream err(stderr);
    QString error;

    if (p.isSet(generate)) {
        const auto pair = fs::updatesign::generateKeyPair(&error);
        QSaveFile f(p.value(generate));
        // The checks run in order: a missing pair means the file is never opened. commit()
        // replaces the target only after the whole PEM is written, so a failed write leaves any
        // existing key file as it was.
        if (!pair || !f.open(QIODevice::WriteOnly) || f.write(pair->privatePem) != pair->privatePem.size()
            || !f.commit()) {
            err << "make_update_manifest: " << (error.isEmpty() ? f.errorString() : error) << "\n";
            return 1;
        }
        // The new private key is limited to its owner only after it has been committed.
        QFile::setPermissions(p.value(generate), QFile::ReadOwner | QFile::WriteOwner);
        if (p.isSet(publicFile)) {
            QFile keys(p.value(publicFile));
            QByteArray text;
            // A missing or unreadable keys file is not an error: text stays empty and the new key
            // becomes the file's first line.
            if (keys.open(QIODevice::ReadOnly))
                text = keys.readAll();
            keys.close();
            // The keys file is rewritten whole through a save file instead of appended in place,
            // so the existing keys survive a failed write. For example, 32 raw key bytes become a
            // line of 44 base64 characters plus "\n".
            QSaveFile out(p.value(publicFile));
            text += pair->publicRaw.toBase64() + "\n";
            if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
                err << "make_update_manifest: " << out.errorString() << "\n";
                return 1;
            }
            // The program reads a keys file only when no one but its owner may write it.
            QFile::setPermissions(p.value(publicFile),
                QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
        return 0;
    }
    // This point is reached only without --generate-key.
    if (p.positionalArguments().size() != 1 || !p.isSet(key) || !p.isSet(version)) {
        err << "make_update_manifest: give --key, --version and one folder (see --help)\n";
        return 2;
    }
    QFile keyFile(p.value(key));
    if (!keyFile.open(QIODevice::ReadOnly)) {
        err << "make_update_manifest: " << keyFile.fileName() << " cannot be read\n";
        return 1;
    }
    // For example, "0", "abc" or anything above kMaxValidDays gives exit 2, and the default "30"
    // passes.
    bool daysOk = false;
    const int days = p.value(validDays).toInt(&daysOk);
    if (!daysOk || days < 1 || days > fs::update::kMaxValidDays) {
        err << "make_update_manifest: --valid-days must be a whole number of days from 1 to "
            << fs::update::kMaxValidDays << "\n";
        return 2;
    }
    fs::updatesign::ManifestOptions o;
    o.version = p.value(version);
    // The expiry counts from today in UTC, while the default date below uses the local calendar
    // day, so near midnight the two can be based on different days.
    o.expires = fs::updatesign::expiryAfter(days);
    o.date = p.isSet(date) ? p.value(date) : QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    o.force = p.isSet(force);
    o.appVersion = p.value(appVersion);
    // The key file is read only here. An empty read is passed on as it is, and signing decides
    // whether it fails.
    if (!fs::updatesign::writeSignedManifest(
            p.positionalArguments().front(), keyFile.readAll(), o, p.value(exe), &error)) {
        err << "make_update_manifest: " << error << "\n";
        return 1;
    }
    return 0;
}
