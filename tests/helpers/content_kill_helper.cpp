// Imports a content archive and kills itself at a chosen moment; see content_kill_helper.h.

#include "helpers/content_kill_helper.h"

#include "app_services.h"
#include "core/platform/content_folders.h"
#include "core/util/server_settings.h"
#include "home/data/datasource/content_archive.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/media_content_paths.h"
#include "home/presentation/logic/content_refresh/content_refresh_controller.h"
#include "support/fakes.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The renames that count: those out of this folder (a path prefix), until the count-th.
std::string watchedFolder;
int renamesLeft = 0;
std::string moment;

[[noreturn]] void die()
{
    const std::string line = std::string(content_kill::kKilledAt) + moment + "\n";
    ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    (void)written;
    ::raise(SIGKILL);
    ::_exit(99); // never reached
}

// Paths that begin with the prefix (a folder's path ends with "/").
void watchRenamesOutOf(const QString& prefix, int count)
{
    watchedFolder = prefix.toStdString();
    renamesLeft = count;
}

QString folderPrefix(const QString& folder)
{
    return QDir::cleanPath(folder) + u'/';
}

} // namespace

// Every file the program moves goes through rename(); this one, found before the C library's,
// counts those out of the watched folder and dies right after the one named.
extern "C" int rename(const char* from, const char* to)
{
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    const int result = real(from, to);
    if (result == 0 && renamesLeft > 0 && std::strncmp(from, watchedFolder.c_str(), watchedFolder.size()) == 0
        && --renamesLeft == 0)
        die();
    return result;
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <data folder> <picked archive> <moment> [count]\n", argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString picked = QString::fromLocal8Bit(argv[2]);
    moment = argv[3];
    const int count = argc > 4 ? std::atoi(argv[4]) : 0;

    FakePlatform fake;
    fake.platform.folders = std::make_unique<ContentFolders>(root);
    const QString courseLanguage = QString::fromLatin1(content_kill::kCourseLanguage);
    LocalSfStorage(fake.preferences, fake.secrets).changeCourseLanguage(courseLanguage);
    fake.preferences.setInt(ServerSettings::archiveKeyKey, content_kill::kArchiveKey);
    fake.filePicker.nextPick = picked;
    const QString support = fake.platform.folders->applicationSupport();
    const MediaContentPaths paths = *MediaContentPaths::of(support, courseLanguage);

    AppServices services;
    if (moment == content_kill::kPutBack) {
        // The start of the program, as far as the content folders go.
        watchRenamesOutOf(folderPrefix(QDir::cleanPath(paths.extractedDataPath) + QStringLiteral(".previous")), count);
        content_archive::settleContentFolders(support, services.database());
        return 0;
    }

    ContentRefreshServices refresh = ContentRefreshServices::of(services.useCases(), services.database());
    std::shared_ptr<ContentTransaction> transaction;
    refresh.contentJobs = [makeJobs = refresh.contentJobs, &transaction](std::shared_ptr<ContentTransaction> made) {
        transaction = made;
        // Told before the move is kept: this is the first action at the end.
        if (moment == content_kill::kAfterCommit)
            made->onEnd([](bool committed) {
                if (committed)
                    die();
            });
        return makeJobs(std::move(made));
    };
    ContentRefreshController controller(std::move(refresh));

    const QFileInfo staging(QDir::cleanPath(content_archive::stagingFolderOf(paths.extractedDataPath)));
    if (moment == content_kill::kUnpacked) // the unpacking's work folder beside the staging folder
        watchRenamesOutOf(staging.path() + QStringLiteral("/.") + staging.fileName() + QStringLiteral(".unpacking-"), count);
    if (moment == content_kill::kMovedIn)
        watchRenamesOutOf(folderPrefix(staging.filePath()), count);
    if (moment == content_kill::kBeforeCommit) {
        // Queued: by the time it runs the last save is in the transaction, and the commit, asked
        // for once that save has ended, is not.
        QObject::connect(
            &controller, &ContentRefreshController::stateChanged, &controller,
            [&transaction](const FetchDataFromServerState& state) {
                if (state.isSavingOtherMasterData && transaction)
                    transaction->run([](HomeRemoteDatasource&) -> bool { die(); });
            },
            Qt::QueuedConnection);
    }

    int result = 1;
    QEventLoop loop;
    QObject::connect(&controller, &ContentRefreshController::finished, &loop, [&](const QString&, bool success) {
        result = success ? 0 : 1;
        loop.quit();
    });
    if (!controller.syncDataOffline())
        return 1;
    loop.exec();
    return result;
}
