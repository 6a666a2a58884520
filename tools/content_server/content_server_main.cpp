// The local content server: serves the sample course, accounts, progress and the media archives
// on 127.0.0.1 for the program to be shown and tried without the real server. Prints its port as
// the first line of its output, then one line per request (method, path, status; never a body).

#include "content_server/damaged_recordings.h"
#include "content_server/sample_content_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

// The exit code is 2 for a port that is no number from 0 to 65535 or when damaging recordings
// fails, 1 when no course is found or the port cannot be listened on, and otherwise that of the
// event loop.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korumbela_content_server"));

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Serves the sample course to the program on 127.0.0.1."));
    options.addHelpOption();
    // With 0 the system picks the port, so the real number is read back from http.port() once the
    // server listens.
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Listen on <port> (0: a free one)."),
        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption course(QStringLiteral("course"), QStringLiteral("The sample course folder."),
        QStringLiteral("folder"), QStringLiteral(KORUMBELA_SAMPLE_COURSE_DIR));
    const QCommandLineOption media(QStringLiteral("media"), QStringLiteral("The folder of the media archives."),
        QStringLiteral("folder"), QStringLiteral(KORUMBELA_SAMPLE_MEDIA_DIR));
    const QCommandLineOption failLessons(QStringLiteral("fail-lessons"),
        QStringLiteral("Answer the first <count> requests for the lessons with a server error."), QStringLiteral("count"),
        QStringLiteral("0"));
    const QCommandLineOption holdLessons(QStringLiteral("hold-lessons"),
        QStringLiteral("Keep back each answer to a request for the lessons for <ms> milliseconds."), QStringLiteral("ms"),
        QStringLiteral("0"));
    const QCommandLineOption holdMedia(QStringLiteral("hold-media"),
        QStringLiteral("Send a media archive in two halves, each kept back for <ms> milliseconds."), QStringLiteral("ms"),
        QStringLiteral("0"));
    const QCommandLineOption slowLists(QStringLiteral("slow-lists"),
        QStringLiteral("Answer the pages of the notifications, the contact requests and the progress <ms> late."),
        QStringLiteral("ms"), QStringLiteral("0"));
    options.addOptions({port, course, media, failLessons, holdLessons, holdMedia, slowLists});
    const QCommandLineOption damageRecording(QStringLiteral("damage-recording"),
        QStringLiteral("Serve the recording of this bare file name in the media archives as bytes that cannot be decoded "
                       "(may be repeated)."),
        QStringLiteral("file name"));
    options.addOption(damageRecording);
    options.process(app);

    bool portIsNumber = false;
    const uint requestedPort = options.value(port).toUInt(&portIsNumber);
    // The upper bound matters because start() is given a quint16: without the check 65536 would
    // wrap to 0 and quietly mean a free port.
    if (!portIsNumber || requestedPort > 65535) {
        std::fprintf(stderr, "Not a port: %s\n", qPrintable(options.value(port)));
        return 2;
    }

    LoopbackServer http;
    http.setRecording(false);
    // The request log goes to stderr, which leaves stdout to the port line that a calling script
    // reads.
    QTextStream log(stderr);
    // The observer keeps a reference to log, so log has to live for as long as requests are
    // served.
    http.setObserver([&log](const LoopbackServer::Request& request, int status) {
        log << request.method << u' ' << request.path << u' ' << status << Qt::endl;
    });
    // Damaged recordings are served from copies of the archives, made once for this run.
    QString mediaFolder = options.value(media);
    // QTemporaryDir deletes its folder when it is destroyed, so it is declared here and not inside
    // the block below: the copies must last until the event loop ends.
    QTemporaryDir damagedMedia;
    if (options.isSet(damageRecording)) {
        const QString error = damagedMedia.isValid()
            ? writeDamagedArchives(mediaFolder, damagedMedia.path(), options.values(damageRecording))
            : QStringLiteral("No folder for the damaged archives");
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 2;
        }
        mediaFolder = damagedMedia.path();
    }
    // The constructor reads the course folder and registers the routes at once, so mediaFolder
    // must be final by now and courseLanguages() can be asked right after.
    SampleContentServer server(http, {options.value(course), mediaFolder});
    // toInt() gives 0 for text that is no number, which leaves this setting and the three after it
    // switched off.
    server.failLessonRequests(options.value(failLessons).toInt());
    server.holdLessonAnswers(options.value(holdLessons).toInt());
    server.holdMediaAnswers(options.value(holdMedia).toInt());
    server.slowLists(options.value(slowLists).toInt());
    if (server.courseLanguages().isEmpty()) {
        std::fprintf(stderr, "No course in %s\n", qPrintable(options.value(course)));
        return 1;
    }
    // Listening starts last, when the routes and the delays are in place for the first request.
    if (!http.start(quint16(requestedPort))) {
        std::fprintf(stderr, "Could not listen on 127.0.0.1:%u\n", requestedPort);
        return 1;
    }
    std::printf("%u\n", unsigned(http.port()));
    // Output to a pipe is buffered, and exec() does not return while the server runs; without the
    // flush a waiting script would not see the port.
    std::fflush(stdout);
    log << "Serving " << server.courseLanguages().join(QStringLiteral(", ")) << " on " << http.url().toString() << Qt::endl;
    return app.exec();
}
