// The import of an archive file that the learner picks, run as the lesson list runs it over a
// course the learner already has. An archive is imported, or refused with the previous lessons
// and recordings left byte for byte as they were and nothing left beside them; anything else
// aborts.

#include "fuzz_support.h"

#include "app_services.h"
#include "core/platform/content_folders.h"
#include "core/platform/log.h"
#include "core/util/server_settings.h"
#include "home/data/content_test_support.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/media_content_paths.h"
#include "home/presentation/logic/content_refresh/content_refresh_controller.h"
#include "support/content_archive_fixture.h"
#include "support/fakes.h"
#include "support/seeded_course.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The same key goes into the preferences and into the scrambling of each input, so what the import
// unscrambles is the fuzzer's own bytes.
constexpr quint8 kKey = 0x3C;
const QString kCourseLanguage = QStringLiteral("MR");

// Creates missing parent folders and replaces an existing file. A failed open or a short write
// aborts, so no input runs on half-made files.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

// Rebuilds the tree under the target by relative path: from/a/b.mp3 becomes to/a/b.mp3.
// QFile::copy refuses to overwrite, so the target must not already hold these files.
void copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QDir().mkpath(to);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(path);
        if (QFileInfo(path).isDir())
            QDir().mkpath(target);
        else if (!QFile::copy(path, target))
            std::abort();
    }
}

// Holds one course on disk and the services opened on it. Every import must start from the same
// course: a refused archive has to leave it as it was, and after an imported one restore() puts it
// back from the pristine copy.
class ImportRoad {
public:
    ImportRoad()
    {
        fake.platform.folders = std::make_unique<ContentFolders>(data);
        LocalSfStorage(fake.preferences, fake.secrets).changeCourseLanguage(kCourseLanguage);
        fake.preferences.setInt(ServerSettings::archiveKeyKey, kKey);
        {
            // Scoped so that these services are gone before the folder is copied and its rows are
            // read.
            AppServices services;
            writeCourse(services.database(), kCourseLanguage);
        }
        writeFile(content() + QStringLiteral("marathi/sub_tasks/st1.mp3"), "old recording");
        writeFile(content() + QStringLiteral("marathi/old.mp3"), "old");
        copyFolder(data, pristine);
        previousRows = rows();
        previousRecordings = content_test::folderSnapshot(content());
        open();
    }

    // Imports the archive; true when it was imported.
    bool import(const QByteArray& archive)
    {
        writeFile(picked, archive_fixture::scrambled(archive, kKey));
        fake.filePicker.nextPick = picked;
        bool imported = false;
        QEventLoop loop;
        // The loop is the connection's context, so the connection ends with this call and a later
        // import cannot write to a dead local variable.
        QObject::connect(controller.get(), &ContentRefreshController::finished, &loop, [&](const QString&, bool success) {
            imported = success;
            loop.quit();
        });
        // If no import started, nothing would end the loop below.
        if (!controller->syncDataOffline())
            std::abort();
        loop.exec();
        return imported;
    }

    void expectPreviousContent() const
    {
        // content() ends in a slash. Without cleanPath, the parent taken on the next line would be
        // the content folder itself, and its own entries would be listed.
        const QString folder = QDir::cleanPath(content());
        const QStringList beside = QDir(QFileInfo(folder).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (rows() != previousRows)
            fail("the lessons changed");
        if (content_test::folderSnapshot(content()) != previousRecordings)
            fail("the recordings changed");
        if (beside != QStringList {QFileInfo(folder).fileName()})
            fail(("left beside the content folder: " + beside.join(u' ')).toUtf8().constData());
    }

    // Back to the course the learner had, for the next archive.
    void restore()
    {
        // The controller was built on the services' use cases and database, so it goes first, and
        // both go before the files under them are removed.
        controller.reset();
        services.reset();
        QDir(data).removeRecursively();
        copyFolder(pristine, data);
        open();
    }

private:
    [[noreturn]] static void fail(const char* what)
    {
        std::fprintf(stderr, "A refused archive did not leave the previous content: %s\n", what);
        std::abort();
    }

    void open()
    {
        services = std::make_unique<AppServices>();
        controller = std::make_unique<ContentRefreshController>(ContentRefreshServices::of(services->useCases(), services->database()));
    }

    QString content() const { return MediaContentPaths::of(data, kCourseLanguage)->extractedDataPath; }
    QStringList rows() const
    {
        // Read from the database file by its path, not through the open services.
        return content_test::dumpContentRows(QDir(data).filePath(HomeRemoteDatasource::kDatabaseFileName), kCourseLanguage);
    }

    // Declared first because the paths below are built from it, and destroyed last, after the
    // controller and services that work inside it.
    QTemporaryDir folder;
    const QString data = folder.filePath(QStringLiteral("data"));
    const QString pristine = folder.filePath(QStringLiteral("pristine"));
    const QString picked = folder.filePath(QStringLiteral("Downloads/course.bin"));
    FakePlatform fake;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<ContentRefreshController> controller;
    QStringList previousRows;
    QStringList previousRecordings;
};

ImportRoad* road = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Read when the application is constructed, so it must be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    fuzz::keepTheConnectionListToTheEnd();
    static QApplication application(*argc, *argv);
    // The program's log lines would bury libFuzzer's.
    Log::setSink([](const QString&) {});
    // Made after the application, so it is destroyed before it at exit.
    static ImportRoad made;
    road = &made;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Only an import that succeeded pays for the full copy back; after a refusal, the check itself
    // proves that the next input starts on the same course.
    if (road->import(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        road->restore();
    else
        road->expectPreviousContent();
    return 0;
}
