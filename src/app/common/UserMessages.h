#pragma once
// The German texts the window shows for what went wrong in a lower layer.
//
// The lower layers report in English (with the file or value concerned); the window speaks German.
// GermanDetail turns a known English message into its German sentence, keeping the file or value
// it names, and any other text into a general German sentence. The English text always goes to the
// log (stderr), so the detail is not lost.

#include <QString>

#include <exception>
#include <stdexcept>

/// A failure whose text is already meant for the user (German): shown as it stands.
class TUserError : public std::runtime_error {
public:
    explicit TUserError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

/// The German sentence for a lower layer's English message; the message is logged. An empty text
/// gives an empty text.
QString GermanDetail(const QString& english);

/// lead, a line break and GermanDetail(englishDetail); lead alone for an empty detail.
QString UserMessage(const QString& lead, const QString& englishDetail);

/// The text to show for an exception: a TUserError's own text, any other exception's message
/// through GermanDetail.
QString UserTextOf(const std::exception& e);
