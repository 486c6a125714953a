// The program's failures: exceptions that carry a user-facing message.
//
// Every failure the user may see is one of these, so that one handler at the edge of
// the event loop can show its message. The message is kept as a QString (the user
// interface is Japanese) and also as UTF-8 for what(). A message that holds a name from
// outside (a file name) keeps the name apart too, so that it can be shown as a name.
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception
{
public:
    explicit Exception(const QString& message);
    // pattern with its first "%s" replaced by name (FormatText).
    Exception(const QString& pattern, const QString& name);

    const QString& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }
    // The message as the user sees it: the name, if any, as IsolatedName shows it, and no
    // character of the rest acting as a control (VisibleText).
    QString ShownMessage() const;

private:
    QString FMessage;
    QByteArray FUtf8;
    QString FShown; // null when the message holds no name of its own
};

// Silent: the handler at the edge of the event loop shows nothing for it.
class EAbort : public Exception
{
public:
    using Exception::Exception;
};

class EInvalidOperation : public Exception
{
public:
    using Exception::Exception;
};

class EOutOfResources : public Exception
{
public:
    using Exception::Exception;
};

class EFOpenError : public Exception
{
public:
    using Exception::Exception;
};

class EReadError : public Exception
{
public:
    using Exception::Exception;
};

// A file or device the program writes to refused the bytes; the message is the reason.
class EWriteError : public Exception
{
public:
    using Exception::Exception;
};

// Replaces the first "%s" of pattern by arg. The argument is inserted verbatim, so a
// file name that itself holds "%s" or "%1" cannot change the message's shape.
QString FormatText(const QString& pattern, const QString& arg);
