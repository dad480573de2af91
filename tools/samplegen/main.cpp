// samplegen: writes the sample data set into a folder.
//   samplegen <folder> [--size small|medium|large|N] [--seed N]
#include "samplegen/SampleGen.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

int main(int argc, char** argv)
{
    // The application object must exist before the parser processes the arguments.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("samplegen"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the deterministic sample data set of the fan-selection program."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("Output folder (the program folder)."));
    const QCommandLineOption sizeOption(QStringLiteral("size"),
                                        QStringLiteral("small, medium (%1), large (%2) or a fan-type count.")
                                            .arg(fs::samplegen::kMediumFanTypeCount)
                                            .arg(fs::samplegen::kLargeFanTypeCount),
                                        QStringLiteral("size"), QStringLiteral("small"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Random seed (default 1)."),
                                        QStringLiteral("N"), QStringLiteral("1"));
    parser.addOption(sizeOption);
    parser.addOption(seedOption);
    // For --help or an unknown option, process prints the text and ends the program here.
    parser.process(app);

    QTextStream err(stderr);
    const QStringList args = parser.positionalArguments();
    // Usage errors exit with 2 and a failed generation with 1, so callers can tell them apart.
    if (args.size() != 1) {
        err << "samplegen: give exactly one output folder (see --help)\n";
        return 2;
    }
    // Empty for an unknown word or for a number below the small count, as the message below
    // states.
    const auto count = fs::samplegen::fanTypeCountForSize(parser.value(sizeOption));
    if (!count) {
        err << "samplegen: the size must be small, medium, large or a number of at least "
            << fs::samplegen::smallFanTypeCount() << ", not \"" << parser.value(sizeOption) << "\"\n";
        return 2;
    }
    bool seedOk = false;
    // toULongLong rejects signs, fractions and text, so seedOk is false for "-1" or "abc".
    const qulonglong seed = parser.value(seedOption).toULongLong(&seedOk);
    if (!seedOk) {
        err << "samplegen: the seed must be a non-negative whole number, not \"" << parser.value(seedOption) << "\"\n";
        return 2;
    }

    // The timer measures the generation alone, not the argument parsing.
    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!fs::samplegen::generateSampleData({args.front(), *count, seed}, &error)) {
        err << "samplegen: " << error << "\n";
        return 1;
    }
    QTextStream(stdout) << "samplegen: " << *count << " fan types written to " << args.front() << " in "
                        << timer.elapsed() << " ms\n";
    return 0;
}
