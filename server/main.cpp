/*
 * Starts the server program: one command line leads to printing the version, preparing a data
 * folder, checking one, or serving clients until the event loop ends. The modes are tested in that
 * order and the first one set wins, so options belonging to a later mode are not even validated.
 * Serving gathers its settings in a larksrv::Options, reports bad values on stderr, then builds
 * and starts the LarkServer. The exit code is 0 for success, 1 when the work itself failed, and 2
 * for unusable arguments or a checked folder without databases.
 */
#include "platform/remote/EventLoop.h"
#include "server/DataCheck.h"
#include "server/LarkServer.h"
#include "server/demo/DemoVolume.h"
#include "server/sql/SqlError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <algorithm>

#include <sqlite3.h>

// The process-wide settings come first because SQLite refuses this kind of sqlite3_config once the
// library is initialised, and the zone has to be named before the first local time is made.
int main(int argc, char *argv[])
{
    // The server reads no figures of SQLite's memory use: without them every
    // allocation of every statement skips a process-wide mutex.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    // Without TZ the C library looks at /etc/localtime again for every local
    // time it makes (each call's time stamp, GetDate); named, the zone is read
    // once. A change of the machine's zone takes a restart of the server.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
    // QCoreApplication keeps a reference to the argument count, so the int handed over here has to
    // live as long as app.
    QCoreApplication app(remote::withQtEventLoop(argc), argv);
    QCoreApplication::setApplicationName(QStringLiteral("larksrv"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Lark development application server"));
    parser.addHelpOption();
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Print the version and exit."));
    // Defaults are texts and go through the same parsing and checks as typed values. The help text
    // repeats the number, so change both together.
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("TCP port (default 8035)."), QStringLiteral("port"), QStringLiteral("8035"));
    const QCommandLineOption httpPort(QStringLiteral("http-port"), QStringLiteral("HTTP port (default 8029)."), QStringLiteral("port"), QStringLiteral("8029"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Data folder."), QStringLiteral("dir"));
    const QCommandLineOption bind(QStringLiteral("bind"), QStringLiteral("Listen address (default 127.0.0.1)."), QStringLiteral("addr"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption init(QStringLiteral("init"), QStringLiteral("Prepare (or upgrade) a data folder and exit."), QStringLiteral("dir"));
    const QCommandLineOption timeout(QStringLiteral("session-timeout"), QStringLiteral("Idle seconds before a session ends (default 1800)."), QStringLiteral("seconds"), QStringLiteral("1800"));
    const QCommandLineOption devUsers(QStringLiteral("dev-users"), QStringLiteral("Development logins: a file of \"user sha256-hex-password\" lines."), QStringLiteral("file"));
    const QCommandLineOption encryKey(QStringLiteral("encry-key"), QStringLiteral("Key of the file-name scrambler (the clients' [Local] EncryKey; default LarkQ)."), QStringLiteral("key"), QStringLiteral("LarkQ"));
    const QCommandLineOption demoVolume(QStringLiteral("demo-volume"), QStringLiteral("With --init: add N posted bills of five lines, with goods and partners to match, to the demo account set."), QStringLiteral("N"));
    const QCommandLineOption check(QStringLiteral("check"), QStringLiteral("Check the catalogue and every account set of a data folder and exit."), QStringLiteral("dir"));
    const QCommandLineOption maxConnections(QStringLiteral("max-connections"), QStringLiteral("Connections served at once (default 256)."), QStringLiteral("count"), QStringLiteral("256"));
    const QCommandLineOption maxPerPeer(QStringLiteral("max-connections-per-peer"), QStringLiteral("Connections served at once from one address (default 64)."), QStringLiteral("count"), QStringLiteral("64"));
    const QCommandLineOption idleTimeout(QStringLiteral("idle-timeout"), QStringLiteral("Seconds before a connection that has not logged in and sends nothing, or stops inside a request, is closed (default 120)."), QStringLiteral("seconds"), QStringLiteral("120"));
    const QCommandLineOption statementTimeout(QStringLiteral("statement-timeout"), QStringLiteral("Seconds a call's SQL may run before it is stopped, 0 for no limit (default 300)."), QStringLiteral("seconds"), QStringLiteral("300"));
    const QCommandLineOption loopLimit(QStringLiteral("loop-limit"), QStringLiteral("Rounds the WHILE loops of one SQL batch may go before the call fails, 0 for no limit (default 1000000)."), QStringLiteral("rounds"), QStringLiteral("1000000"));
    // An option missing from this list is unknown to the parser: typing it ends the program with
    // an error.
    parser.addOptions({version, port, httpPort, data, bind, init, timeout, devUsers, check, maxConnections, maxPerPeer, idleTimeout,
                       statementTimeout, loopLimit, demoVolume, encryKey});
    // Help and unknown options end the process inside this call, so the code below sees only a
    // command line that parsed.
    parser.process(app);

    QTextStream out(stdout), err(stderr);
    if (parser.isSet(version)) {
        out << "larksrv " << QCoreApplication::applicationVersion() << '\n';
        return 0;
    }
    if (parser.isSet(init)) {
        QString error;
        if (!larksrv::initDataFolder(parser.value(init), &error)) {
            err << "larksrv: cannot prepare the data folder " << parser.value(init) << ": " << error << '\n';
            return 1;
        }
        // Read only under --init, after the folder has been prepared: a bad count exits with 2 but
        // leaves the prepared folder in place.
        if (parser.isSet(demoVolume)) {
            bool good = false;
            const int n = parser.value(demoVolume).toInt(&good);
            if (!good || n <= 0) {
                err << "larksrv: invalid demo volume " << parser.value(demoVolume) << '\n';
                return 2;
            }
            try {
                sql::addDemoVolume(parser.value(init), QStringLiteral("LarkData"), n);
            } catch (const sql::SqlError &e) {
                err << "larksrv: cannot add the demo volume: " << e.message() << '\n';
                return 1;
            }
        }
        out << "larksrv: data folder " << parser.value(init) << " is ready\n";
        return 0;
    }

    if (parser.isSet(check)) {
        // A negative result means no databases were found, 0 that all passed, and a positive one
        // is the number with problems; they exit with 2, 0 and 1.
        const int bad = larksrv::checkDataFolder(parser.value(check), out);
        if (bad < 0) {
            err << "larksrv: no databases in " << parser.value(check) << '\n';
            return 2;
        }
        out << "larksrv: " << (bad == 0 ? QStringLiteral("every database is sound")
                                        : QStringLiteral("%1 database(s) with problems").arg(bad))
            << '\n';
        return bad == 0 ? 0 : 1;
    }

    larksrv::Options options;
    // Cleared by each failed check instead of returning at once, so one run reports several bad
    // options together.
    bool ok = true;
    const auto toPort = [&](const QCommandLineOption &o) {
        bool good = false;
        const uint v = parser.value(o).toUInt(&good);
        // The range is tested before the cast, which would wrap: 70000 would become port 4464. A
        // minus sign already fails toUInt, while 0 is accepted.
        if (!good || v > 65535) {
            err << "larksrv: invalid port " << parser.value(o) << '\n';
            ok = false;
        }
        return quint16(v);
    };
    options.tcpPort = toPort(port);
    options.httpPort = toPort(httpPort);
    // Takes a literal IP address; a host name is not looked up and counts as invalid.
    if (!options.bind.setAddress(parser.value(bind))) {
        err << "larksrv: invalid address " << parser.value(bind) << '\n';
        ok = false;
    }
    const int seconds = parser.value(timeout).toInt();
    // toInt gives 0 for text that is no number, so this one test catches both "abc" and "-5".
    if (seconds <= 0) {
        err << "larksrv: invalid session timeout " << parser.value(timeout) << '\n';
        ok = false;
    }
    const auto toCount = [&](const QCommandLineOption &o, int minimum) {
        bool good = false;
        const double v = parser.value(o).toDouble(&good);
        // The ceiling also protects the conversion to milliseconds: 1000000 seconds become
        // 1000000000, which still fits an int.
        if (!good || v < minimum || v > 1e6) {
            err << "larksrv: invalid --" << o.names().first() << ' ' << parser.value(o) << '\n';
            ok = false;
        }
        return v;
    };
    options.maxConnections = int(toCount(maxConnections, 1));
    options.maxConnectionsPerPeer = int(toCount(maxPerPeer, 1));
    // Multiplied before the fraction is cut off, so 0.5 seconds gives 500 ms, whereas a count such
    // as 2.9 becomes 2.
    options.idleTimeoutMs = int(toCount(idleTimeout, 0) * 1000);
    options.statementTimeLimitMs = int(toCount(statementTimeout, 0) * 1000);
    options.loopLimit = int(toCount(loopLimit, 0));
    if (!ok)
        return 2;
    options.sessionTimeoutMs = seconds * 1000;
    options.scrambleKey = parser.value(encryKey);
    // Codes 33 to 126 pass, so a space is refused too. all_of is true for an empty key, hence the
    // separate isEmpty test.
    const bool asciiKey = std::all_of(options.scrambleKey.begin(), options.scrambleKey.end(),
                                      [](QChar ch) { return ch.unicode() > 32 && ch.unicode() < 127; });
    if (options.scrambleKey.isEmpty() || !asciiKey) {
        err << "larksrv: the scrambler key must be printable ASCII\n";
        return 2;
    }
    // Without --data the folder is looked for beside the executable, not in the current directory.
    options.dataDir = parser.isSet(data) ? parser.value(data) : QCoreApplication::applicationDirPath() + QStringLiteral("/Data");

    larksrv::keepFreedMemory();
    larksrv::LarkServer server(options);
    // Set before start(), so that no login can arrive ahead of it.
    if (parser.isSet(devUsers))
        server.setAuthenticator(larksrv::LarkServer::fileAuthenticator(parser.value(devUsers), server.dataDir()));
    if (!server.start()) {
        err << "larksrv: " << server.errorString() << '\n';
        return 1;
    }
    // The ports are asked of the started server rather than taken from the options.
    out << "larksrv listening on " << options.bind.toString() << " tcp " << server.tcpPort() << " http "
        << server.httpPort() << '\n';
    // The stream is buffered and exec() blocks until shutdown, so without this a script waiting
    // for the line would not see it.
    out.flush();
    return QCoreApplication::exec();
}
