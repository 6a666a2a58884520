#include "support/speech_file_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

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
    return runtimeFolder() + QStringLiteral("/speech-dispatcher/speechd.sock");
}

QString SpeechFileServer::address() const
{
    return QStringLiteral("unix_socket:") + socket();
}

QStringList SpeechFileServer::said() const
{
    QFile file(daemon_.folder() + QStringLiteral("/said"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

bool SpeechFileServer::start()
{
    const QString root = daemon_.folder();
    const QString config = root + QStringLiteral("/config");
    QDir().mkpath(config + QStringLiteral("/modules"));
    QDir().mkpath(runtimeFolder());
    QFile::setPermissions(runtimeFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString say = root + QStringLiteral("/say");
    // The module's delimiters are a character never said, so an utterance is written whole.
    const bool written = writeFile(say, QStringLiteral("#!/bin/sh\nprintf '%s|%s\\n' \"$1\" \"$2\" >>'%1/said'\n").arg(root))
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
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
    return daemon_.start(QStringLiteral("speech-dispatcher"),
        {QStringLiteral("--run-single"), QStringLiteral("--timeout"), QStringLiteral("0"), QStringLiteral("--log-dir"), root,
            QStringLiteral("--config-dir"), config},
        env, [this] { return QFileInfo(socket()).exists(); }, QStringLiteral("scripts/deps installs it"),
        QStringLiteral("speech-dispatcher opened no socket"));
}
