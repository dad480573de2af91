#pragma once
// The one exception type of the catalogue engine. Operations that the program expects to fail
// loudly (opening, preparing, stepping, schema reads, writes) throw it with the engine's message;
// the message never carries a connection string or a password, only file names and SQLite's text.

#include <QString>
#include <stdexcept>

namespace fs::db {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString())
        , message_(message)
    {
    }
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

} // namespace fs::db
