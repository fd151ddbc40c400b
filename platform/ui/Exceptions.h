#pragma once

#include <QString>
#include <exception>
#include <string>

namespace ui {

// The general error of the program: its text is what the user is shown.
class Exception : public std::exception
{
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// A text that does not convert to the number or date asked for.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// Ends the current action without any message; the event loop swallows it.
class EAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

// The text to show for any exception object (the message of ours, what() of others).
QString exceptionText(const std::exception_ptr &error);

} // namespace ui
