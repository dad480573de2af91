#pragma once
// The one exception type of the curve model. It carries the program's own message text (for
// example "List index out of bounds in TKeSpline.FGetPoint. (0).") so that a caller can show or
// log it unchanged.

#include <QString>
#include <stdexcept>

class ECurveError : public std::runtime_error {
public:
    explicit ECurveError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    /// The message text as the program shows it.
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

/// The message of an index outside an owning list of the curve model ("List index out of bounds (5)").
inline QString listIndexErrorText(long long index)
{
    return QStringLiteral("List index out of bounds (%1)").arg(index);
}

/// The message of an index outside the points or vertices of a spline; part names the accessor
/// (".FGetPoint. (", "FGetKnuckle. (", ...): "List index out of bounds in TKeSpline.FGetPoint. (0).".
inline QString splineIndexErrorText(const char* part, long long index)
{
    return QStringLiteral("List index out of bounds in TKeSpline%1%2).").arg(QString::fromLatin1(part)).arg(index);
}
