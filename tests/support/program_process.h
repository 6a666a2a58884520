#pragma once

#include <QProcess>
#include <QProcessEnvironment>

// The built program as a test starts it: offscreen, on the GStreamer media backend, its log and
// its output in one stream.
inline void prepareProgramProcess(QProcess& program)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_MEDIA_BACKEND"), QStringLiteral("gstreamer"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
}
