#include "core/platform/log.h"
#include "support/scratch_processes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    // A runtime folder of the run's own: a speech daemon that speaking starts (speech-dispatcher's
    // autospawn, in this process or in the program a test starts) is started for it, is told
    // apart from the user's by it, and is ended with the run.
    const QTemporaryDir runtime(QDir::tempPath() + QStringLiteral("/korumbela-tests-XXXXXX"));
    if (runtime.isValid()) {
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    ::testing::InitGoogleTest(&argc, argv);
    int status = 0;
    {
        QApplication app(argc, argv);
        status = RUN_ALL_TESTS();
    }
    if (runtime.isValid()) {
        const QList<qint64> left = scratch_processes::endAllReferringTo(runtime.path());
        if (!left.isEmpty()) {
            std::fprintf(stderr, "Still running, started by the tests: %s\n", qPrintable(scratch_processes::describe(left)));
            return 1;
        }
    }
    return status;
}
