/*
 * Runs a private speech-dispatcher whose voice is a generated shell script, and connects a second
 * client to it. start writes the script and the configuration into the daemon's folder, then
 * launches the daemon and waits for its socket. For each utterance the script appends a line to
 * one file before its speaking time and to another after it, and said and begun read those files
 * back. A ScreenReaderVoice takes the socket path from the server, so the server has to be started
 * first.
 */
#include "support/speech_file_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libspeechd.h>

#include <cstdlib>

namespace {

// A write that takes fewer bytes than the text has in UTF-8 counts as a failure.
bool writeFile(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

} // namespace

QString SpeechFileServer::runtimeFolder() const
{
    return daemon_.folder() + QStringLiteral("/runtime");
}

QString SpeechFileServer::socket() const
{
    // speech-dispatcher puts its socket at this place below XDG_RUNTIME_DIR, which start sets to
    // runtimeFolder(); the two must stay in step.
    return runtimeFolder() + QStringLiteral("/speech-dispatcher/speechd.sock");
}

QString SpeechFileServer::address() const
{
    return QStringLiteral("unix_socket:") + socket();
}

QStringList SpeechFileServer::lines(const QString& file) const
{
    QFile lines(daemon_.folder() + u'/' + file);
    // The script creates a file with its first line, so before the first utterance the missing
    // file means an empty list.
    if (!lines.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(lines.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList SpeechFileServer::said() const { return lines(QStringLiteral("said")); }

QStringList SpeechFileServer::begun() const { return lines(QStringLiteral("begun")); }

bool SpeechFileServer::start(double secondsPerCharacter)
{
    const QString root = daemon_.folder();
    const QString config = root + QStringLiteral("/config");
    QDir().mkpath(config + QStringLiteral("/modules"));
    QDir().mkpath(runtimeFolder());
    QFile::setPermissions(runtimeFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString say = root + QStringLiteral("/say");
    // The module's delimiters are a character never said, so an utterance is written whole.
    // The voice is cut off by ending the script: what it writes after its speaking time is said.
    const QString speaking = secondsPerCharacter > 0
        ? QStringLiteral("sleep $(awk -v n=${#2} 'BEGIN { print n * %1 }')\n").arg(secondsPerCharacter)
        : QString();
    // The script gets the language as $1 and the text as $2. With a speaking time it sleeps
    // between its two lines for the text's length times that time: 20 ASCII letters at 0.05 make 1
    // second. The chain stops at the first step that fails, and the script needs its execute
    // permission because the module runs it by path.
    const bool written = writeFile(say,
                             QStringLiteral("#!/bin/sh\nprintf '%s|%s\\n' \"$1\" \"$2\" >>'%1/begun'\n%2"
                                            "printf '%s|%s\\n' \"$1\" \"$2\" >>'%1/said'\n")
                                 .arg(root, speaking))
        && QFile::setPermissions(say, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
        && writeFile(config + QStringLiteral("/speechd.conf"),
            QStringLiteral("AddModule \"said\" \"sd_generic\" \"said.conf\"\nDefaultModule said\nDefaultLanguage \"hi\"\n"
                           "AudioOutputMethod \"alsa\"\nAudioALSADevice \"null\"\n"))
        && writeFile(config + QStringLiteral("/modules/said.conf"),
            QStringLiteral("GenericExecuteSynth \"%1 $LANGUAGE \\'$DATA\\'\"\nGenericDelimiters \"~\"\n"
                           "AddVoice \"hi\" \"MALE1\" \"hi\"\nGenericLanguage \"hi\" \"hi\" \"utf-8\"\n")
                .arg(say));
    if (!written)
        return daemon_.failWith(QStringLiteral("cannot write the speech-dispatcher configuration"));
    // Only the daemon gets the changed runtime folder; the environment of this process stays as it
    // is.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
    // A time-out of 0 keeps the daemon from ending while no client is connected. It counts as
    // ready once its socket file exists.
    return daemon_.start(QStringLiteral("speech-dispatcher"),
        {QStringLiteral("--run-single"), QStringLiteral("--timeout"), QStringLiteral("0"), QStringLiteral("--log-dir"), root,
            QStringLiteral("--config-dir"), config},
        env, [this] { return QFileInfo(socket()).exists(); }, QStringLiteral("scripts/deps installs it"),
        QStringLiteral("speech-dispatcher opened no socket"));
}

// Ties spd_close to the object's lifetime. Copying is ruled out because two owners would close the
// same connection twice.
struct ScreenReaderVoice::Connection {
    explicit Connection(SPDConnection* c)
        : connection(c)
    {
    }
    ~Connection() { spd_close(connection); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    SPDConnection* connection;
};

ScreenReaderVoice::ScreenReaderVoice(const SpeechFileServer& server)
{
    // Kept in a named variable because the address holds only a pointer into it, which must stay
    // valid until spd_open2 returns.
    QByteArray socket = QFile::encodeName(server.socket());
    SPDConnectionAddress address {};
    address.method = SPD_METHOD_UNIX_SOCKET;
    address.unix_socket_name = socket.data();
    char* error = nullptr;
    // The 0 turns autospawn off, so with no daemon on the socket the call fails instead of
    // starting another one.
    SPDConnection* connection = spd_open2("Orca", "main", nullptr, SPD_MODE_SINGLE, &address, 0, &error);
    std::free(error);
    if (!connection)
        return;
    connection_ = std::make_unique<Connection>(connection);
    // Dropping the connection here makes connected() mean that the language was accepted too.
    if (spd_set_language(connection, "hi") != 0)
        connection_.reset();
}

// Defined here because the unique_ptr can delete a Connection only where that type is complete.
ScreenReaderVoice::~ScreenReaderVoice() = default;

bool ScreenReaderVoice::say(const QString& text)
{
    // spd_say returns a positive message id on success and a negative number on failure.
    return connection_ && spd_say(connection_->connection, SPD_MESSAGE, text.toUtf8().constData()) > 0;
}
