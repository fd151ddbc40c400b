#pragma once
// Where incoming calls come from. A phone box reports events by a code and a
// text; only an incoming call (its text the caller's number) opens anything.
// The box's own driver does not run on these machines: a call arrives as a
// line on a local socket instead ("21 <number>", or the number alone), which
// a dialler, a softphone bridge or a test writes.

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace callerid {

enum EventCode : int { DeviceFault = 3, IncomingCall = 21, DeviceLost = 24 };

class Source : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~Source() override;

signals:
    void event(int code, const QString &text);
};

// Listens on the local socket Name (per user of the machine); each line a
// client writes is one event. Lines longer than a number could be are
// dropped, so a stray writer cannot grow the buffer.
class LocalSocketSource : public Source
{
    Q_OBJECT
public:
    explicit LocalSocketSource(QObject *parent = nullptr);
    ~LocalSocketSource() override;

    // False (with the reason in ErrorText) when the name cannot be taken.
    bool listen(const QString &name);
    QString errorText() const { return m_error; }
    QString serverName() const;

private:
    void readFrom(QLocalSocket *socket);

    QLocalServer *m_server = nullptr;
    QString m_error;
};

// The socket name a session listens on unless a setting names another.
QString defaultSocketName();

// One line as the box reports it: "21 013912345678" (a known event code, a
// blank, the text) or a bare number. False for an empty line.
bool parseLine(const QString &line, int &code, QString &text);

// The number a reported call is looked up by: a mobile number the box
// reports with a trunk "0" ("01..." but not Beijing's "010...") loses it.
QString numberOfCall(const QString &reported);

}  // namespace callerid
