// The layers of the program, checked on the #include lines of every file under src/.
//
//   view (screens, dialogs, widgets)  ->  logic (controllers, core/util, view states)  ->  domain, data
//   platform (ports and their Qt implementations) is below all of them and includes none of them.
//
// A rule names the files it applies to (by path under src/) and the includes they may not have.
// Every broken rule is reported with the file, its line and the include.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

struct Include {
    QString target; // as written: "core/util/constant.h" or "QWidget"
    bool angled = false;
    int line = 0;
};

struct SourceFile {
    QString path; // under src/
    QList<Include> includes;
};

QList<Include> includesIn(const QString& text)
{
    static const QRegularExpression directive(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
    QList<Include> includes;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const auto match = directive.match(lines.at(i));
        if (match.hasMatch())
            includes.append({match.captured(2).trimmed(), match.captured(1) == QLatin1String("<"), i + 1});
    }
    return includes;
}

QList<SourceFile> sourcesUnder(const QString& root)
{
    QList<SourceFile> files;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        files.append({QDir(root).relativeFilePath(path), includesIn(QString::fromUtf8(file.readAll()))});
    }
    return files;
}

// The headers of the Qt Widgets module, as installed with the Qt the program is built with.
QSet<QString> qtWidgetsHeaders()
{
    QSet<QString> names;
    const QDir folder(QLibraryInfo::path(QLibraryInfo::HeadersPath) + QStringLiteral("/QtWidgets"));
    for (const QString& name : folder.entryList(QDir::Files))
        names.insert(name);
    return names;
}

class Layers {
public:
    explicit Layers(QSet<QString> widgetHeaders)
        : widgetHeaders_(std::move(widgetHeaders))
    {
    }

    struct Violation {
        QString rule;
        QString file;
        Include include;

        QString text() const
        {
            const QString written = include.angled ? u'<' + include.target + u'>' : u'"' + include.target + u'"';
            return rule + QStringLiteral(": ") + file + u':' + QString::number(include.line) + QStringLiteral(" includes ") + written;
        }
    };

    QList<Violation> check(const QList<SourceFile>& files) const
    {
        QList<Violation> found;
        for (const SourceFile& file : files)
            for (const Rule& rule : rules())
                if (startsWithAny(file.path, rule.from))
                    for (const Include& include : file.includes)
                        if (rule.forbids(include))
                            found.append({rule.name, file.path, include});
        return found;
    }

private:
    struct Rule {
        QString name;
        QStringList from; // path prefixes under src/
        std::function<bool(const Include&)> forbids;
    };

    static bool startsWithAny(const QString& text, const QStringList& prefixes)
    {
        return std::any_of(prefixes.begin(), prefixes.end(), [&](const QString& p) { return text.startsWith(p); });
    }
    static bool ours(const Include& include, const QStringList& prefixes)
    {
        return !include.angled && startsWithAny(include.target, prefixes);
    }
    bool isWidget(const Include& include) const
    {
        if (!include.angled)
            return false;
        const QString& target = include.target;
        return target == QLatin1String("QtWidgets") || target.startsWith(QLatin1String("QtWidgets/"))
            || widgetHeaders_.contains(target);
    }

    QList<Rule> rules() const
    {
        const QStringList presentation {QStringLiteral("home/presentation/")};
        return {
            // Controllers, shared helpers and view states are tested without a display: a screen or
            // dialog is opened through the navigator or the dialogs port.
            {QStringLiteral("logic -> widgets"),
                {QStringLiteral("home/presentation/logic/"), QStringLiteral("core/util/"),
                    QStringLiteral("home/presentation/view_state/")},
                [this](const Include& i) { return isWidget(i) || ours(i, {QStringLiteral("home/presentation/view/")}); }},
            // The data and domain layers know nothing of screens: the HTTP client reports the end of
            // a session, the application acts on it.
            {QStringLiteral("data or domain -> presentation"), {QStringLiteral("home/data/"), QStringLiteral("home/domain/")},
                [this, presentation](const Include& i) { return isWidget(i) || ours(i, presentation); }},
            {QStringLiteral("tables -> data"), {QStringLiteral("core/database/tables/")},
                [](const Include& i) { return ours(i, {QStringLiteral("home/data/")}); }},
            // The ports are below everything: their Qt implementations may use Qt (widgets included)
            // but none of the program's layers, not even the shared helpers of core/util.
            {QStringLiteral("platform -> logic, data or helpers"), {QStringLiteral("core/platform/")},
                [](const Include& i) { return ours(i, {QStringLiteral("home/"), QStringLiteral("core/util/")}); }},
            // What main builds and hands down holds data and domain objects only.
            {QStringLiteral("services -> presentation"), {QStringLiteral("app_services.")},
                [this, presentation](const Include& i) { return isWidget(i) || ours(i, presentation); }},
        };
    }

    QSet<QString> widgetHeaders_;
};

QStringList textsOf(const QList<Layers::Violation>& violations)
{
    QStringList texts;
    for (const auto& v : violations)
        texts << v.text();
    return texts;
}

TEST(LayerIncludes, NoFileUnderSrcBreaksALayerRule)
{
    const QSet<QString> widgets = qtWidgetsHeaders();
    ASSERT_TRUE(widgets.contains(QStringLiteral("QWidget"))) << "the Qt Widgets headers were not found";
    const QList<SourceFile> files = sourcesUnder(QStringLiteral(KORUMBELA_SOURCE_DIR));
    ASSERT_GT(files.size(), 300) << "the sources were not found under " KORUMBELA_SOURCE_DIR;
    const QList<Layers::Violation> violations = Layers(widgets).check(files);
    for (const auto& v : violations)
        ADD_FAILURE() << v.text().toStdString();
    EXPECT_TRUE(violations.isEmpty()) << violations.size() << " includes break the layers";
}

// Each rule, once kept and once broken, on files made up for the purpose.
TEST(LayerIncludes, EachRuleFindsWhatItForbidsAndOnlyThat)
{
    const Layers layers(qtWidgetsHeaders());
    const struct {
        const char* file;
        const char* text;
        QStringList found;
    } cases[] = {
        {"home/presentation/logic/a.cpp", "#include \"home/presentation/view/components/x.h\"",
            {"logic -> widgets: home/presentation/logic/a.cpp:1 includes \"home/presentation/view/components/x.h\""}},
        {"core/util/b.cpp", "// A widget.\n#include <QLabel>", {"logic -> widgets: core/util/b.cpp:2 includes <QLabel>"}},
        {"core/util/c.cpp", "#  include <QtWidgets/QDialog>", {"logic -> widgets: core/util/c.cpp:1 includes <QtWidgets/QDialog>"}},
        {"home/presentation/view_state/d.h", "#include <QWidget>", {"logic -> widgets: home/presentation/view_state/d.h:1 includes <QWidget>"}},
        {"home/presentation/logic/e.cpp",
            "#include \"home/presentation/view_state/lesson_list_view_state.h\"\n#include <QObject>\n#include <QTextDocument>\n"
            "#include \"core/platform/dialogs.h\"\n#include \"home/data/repo/home_repository.h\"",
            {}},
        {"home/data/f.cpp", "#include \"home/presentation/view_state/session_view_state.h\"",
            {"data or domain -> presentation: home/data/f.cpp:1 includes \"home/presentation/view_state/session_view_state.h\""}},
        {"home/domain/g.h", "#include \"home/presentation/logic/x.h\"",
            {"data or domain -> presentation: home/domain/g.h:1 includes \"home/presentation/logic/x.h\""}},
        {"home/domain/h.h", "#include \"home/data/repo/server_repository.h\"\n#include \"core/util/enum_values.h\"", {}},
        {"core/database/tables/i.h", "#include \"home/data/model/x.h\"",
            {"tables -> data: core/database/tables/i.h:1 includes \"home/data/model/x.h\""}},
        {"core/database/tables/j.h", "#include \"core/database/generated_table.h\"", {}},
        {"core/platform/k.cpp", "#include \"core/util/constant.h\"\n#include \"home/data/datasource/x.h\"\n#include <QWidget>",
            {"platform -> logic, data or helpers: core/platform/k.cpp:1 includes \"core/util/constant.h\"",
                "platform -> logic, data or helpers: core/platform/k.cpp:2 includes \"home/data/datasource/x.h\""}},
        {"app_services.h", "#include \"home/presentation/logic/x.h\"\n#include \"home/data/datasource/dio_handler.h\"",
            {"services -> presentation: app_services.h:1 includes \"home/presentation/logic/x.h\""}},
        {"home/presentation/view/l.cpp", "#include <QWidget>\n#include \"home/presentation/view/common/dialog_frame.h\"", {}},
        {"main.cpp", "#include \"home/presentation/view/route_generator.h\"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const SourceFile file {QString::fromLatin1(c.file), includesIn(QString::fromLatin1(c.text))};
        EXPECT_EQ(textsOf(layers.check({file})), c.found);
    }
}

} // namespace
