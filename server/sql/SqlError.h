#pragma once

#include <QString>

#include <stdexcept>

namespace sql {

// An error of the server's SQL layer. The text is what the client shows and
// parses: key violations mention "PRIMARY KEY", messages raised by business
// rules carry "SQL Error Code: 50000" ahead of their own text.
class SqlError : public std::runtime_error {
public:
    // Any number a batch's THROW gives, besides those named.
    enum Code : int { General = 0, LockTimeout = 1222, PrimaryKey = 2627, UserMessage = 50000 };

    explicit SqlError(const QString &message, Code code = General)
        : std::runtime_error(message.toStdString()), m_message(message), m_code(code) {}

    // A business-rule message, as a trigger or procedure raises it.
    static SqlError userMessage(const QString &text) { return SqlError(userMessageText(text), UserMessage); }
    // The text such a message carries, and whether a text is one.
    static QString userMessageText(const QString &text) { return QLatin1String(kUserMessageMark) + text; }
    static bool isUserMessageText(const QString &text) { return text.startsWith(QLatin1String(kUserMessageMark)); }

    const QString &message() const { return m_message; }
    Code code() const { return m_code; }

private:
    static constexpr const char *kUserMessageMark = "SQL Error Code: 50000 ";
    QString m_message;
    Code m_code;
};

}  // namespace sql
