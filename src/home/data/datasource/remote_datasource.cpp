#include "home/data/datasource/remote_datasource.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"

#include <QDir>

std::unique_ptr<db::DatabaseConnection> openConnection()
{
    return std::make_unique<db::DatabaseConnection>([] {
        const QString folder = Platform::current().folders->applicationSupport();
        if (folder.isEmpty())
            throw db::DatabaseException(QStringLiteral("The application support folder is not known"));
        return QDir(folder).filePath(HomeRemoteDatasource::kDatabaseFileName);
    });
}

HomeRemoteDatasource::HomeRemoteDatasource()
    : HomeRemoteDatasource(openConnection())
{
}

HomeRemoteDatasource::HomeRemoteDatasource(std::unique_ptr<db::DatabaseConnection> connection)
    : HomeRemoteDatasourceBase(std::move(connection))
{
    this->connection().setSalvageStep([this](const QString& path) { keepProgressOfDamagedFile(path); });
}

HomeRemoteDatasource::~HomeRemoteDatasource() = default;

db::MigrationStrategy HomeRemoteDatasource::migration()
{
    db::MigrationStrategy strategy;
    strategy.onCreate = [](db::Migrator& migrator) { migrator.createAll(); };
    strategy.onUpgrade = [this](db::Migrator& migrator, int from, int /*to*/) {
        if (from < 2)
            upgradeFromVersion1(migrator);
    };
    strategy.beforeOpen = [this] { createReadIndexes(); };
    return strategy;
}

qint32 HomeRemoteDatasource::contentMoveMark()
{
    const std::vector<db::SqlRow> rows = customSelect(QStringLiteral("PRAGMA application_id;"));
    return rows.empty() ? 0 : rows.front().value(QStringLiteral("application_id")).toInt();
}

void HomeRemoteDatasource::setContentMoveMark(qint32 mark)
{
    // A pragma takes no bound value; the number is our own.
    customStatement(QStringLiteral("PRAGMA application_id = %1;").arg(mark));
}

void HomeRemoteDatasource::createReadIndexes()
{
    // Opening a lesson reads its tasks by sub-lesson and each task's sub-tasks; without these a
    // full course (tens of thousands of sub-task rows) is scanned once for every task. The
    // expected input types, one row per sub-task, are read one per type through the last. A file
    // that cannot take them (read-only) is still read, only more slowly.
    const TaskTableTable& tasks = taskTable();
    const SubTaskTableTable& subTasks = subTaskTable();
    const ExpectedInputTypeTableTable& types = expectedInputTypeTable();
    const std::vector<std::vector<const db::GeneratedColumn*>> indexes {
        {&tasks.subLessonId()}, {&subTasks.taskId()}, {&types.courseLanguageId(), &types.serverId()}};
    for (const std::vector<const db::GeneratedColumn*>& columns : indexes) {
        QStringList names;
        for (const db::GeneratedColumn* column : columns)
            names << column->name();
        const QString table = columns.front()->tableName();
        try {
            // Our own names; SQL takes no bound names.
            customStatement(QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1_%2\" ON \"%1\" (\"%3\");")
                                .arg(table, names.join(u'_'), names.join(QStringLiteral("\", \""))));
        } catch (const std::exception& error) {
            Log::write(QStringLiteral("The index of ") + table + u'.' + names.join(u'.')
                + QStringLiteral(" could not be made: ") + QString::fromUtf8(error.what()));
        }
    }
}

void HomeRemoteDatasource::upgradeFromVersion1(db::Migrator& migrator)
{
    // The defaults fill the rows already there: SQLite adds no NOT NULL column without one.
    const LessonTableTable& lessons = lessonTable();
    migrator.addColumn(lessons, lessons.weightage(), QStringLiteral("0"));
    migrator.addColumn(lessons, lessons.lesson_type_name(), QStringLiteral("''"));

    const OtherMasterConfigurationTableTable& configuration = otherMasterConfigurationTable();
    for (const db::GeneratedColumn* column : {
             &configuration.lesson_locked(),
             &configuration.mr_first_test(),
             &configuration.mr_master_test(),
             &configuration.en_first_test(),
             &configuration.en_master_test(),
             &configuration.hi_first_test(),
             &configuration.hi_master_test(),
             &configuration.en_mr_first_test(),
             &configuration.en_mr_master_test(),
             &configuration.en_hi_first_test(),
             &configuration.en_hi_master_test(),
             &configuration.de_first_test(),
             &configuration.de_master_test(),
             &configuration.en_kn_first_test(),
             &configuration.en_kn_master_test(),
         })
        migrator.addColumn(configuration, *column);

    migrator.createTable(userProgressTable());
}
