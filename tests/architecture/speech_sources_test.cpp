// Every voice of the program comes from ScreenVoices (core/util/screen_voices.h), with the part of
// a screen it speaks for: that is what decides whether the program speaks beside a screen reader
// and with which priority. Checked on the sources under src/: outside the platform layer, the one
// place and the composition root, nothing reaches the platform's speech, makes a handle or sets a
// handle's priority itself.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace {

struct Rule {
    const char* what;
    QRegularExpression pattern;
};

const QList<Rule>& rules()
{
    static const QList<Rule> all {
        // Platform::speech, however it is reached (a call of a method named speech() is not it).
        {"reaches the platform's speech", QRegularExpression(QStringLiteral(R"((\.|->)\s*speech\b(?!_|\s*\())"))},
        {"names the speech factory or service", QRegularExpression(QStringLiteral(R"(\bSpeech(EngineFactory|Service)\b)"))},
        {"sets a handle's priority", QRegularExpression(QStringLiteral(R"(\bsetPriority\s*\()"))},
        {"speaks through Qt's engine", QRegularExpression(QStringLiteral(R"(\bQTextToSpeech\b)"))},
        {"speaks through speech-dispatcher", QRegularExpression(QStringLiteral(R"(\bspd_\w+\s*\()"))},
    };
    return all;
}

bool mayReachTheSpeech(const QString& path)
{
    return path.startsWith(QLatin1String("core/platform/")) || path == QLatin1String("core/util/screen_voices.cpp")
        || path == QLatin1String("main.cpp");
}

// "path:line: what" for every line that gets a voice past the one place.
QStringList voicesPastTheOnePlace(const QString& path, const QString& text)
{
    QStringList found;
    if (mayReachTheSpeech(path))
        return found;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString code = lines.at(i).section(QStringLiteral("//"), 0, 0);
        for (const Rule& rule : rules())
            if (rule.pattern.match(code).hasMatch())
                found << QStringLiteral("%1:%2: %3").arg(path).arg(i + 1).arg(QLatin1String(rule.what));
    }
    return found;
}

// The check itself: what it finds and what it lets be.
TEST(SpeechSources, TheCheckFindsEveryWayPastTheOnePlace)
{
    struct Case {
        const char* path;
        const char* line;
        bool found;
    };
    const Case cases[] {
        {"home/presentation/logic/x.cpp", "    tts_ = Platform::current().speech->create();", true},
        {"home/presentation/view/x.cpp", "    auto& factory = *Platform::current().speech;", true},
        {"home/presentation/logic/x.cpp", "    platform.speech->service().speak(text, {});", true},
        {"core/util/x.cpp", "    SpeechEngineFactory& factory = f;", true},
        {"home/presentation/logic/x.cpp", "    engine->setPriority(SpeechPriority::first);", true},
        {"home/presentation/view/x.cpp", "    QTextToSpeech tts;", true},
        {"home/presentation/logic/x.cpp", "    spd_say(connection, SPD_IMPORTANT, text);", true},
        {"home/presentation/logic/x.cpp", "    tts_ = ScreenVoices::speechFor(ScreenPart::lesson);", false},
        {"home/presentation/logic/x.cpp", "    ScreenVoices::setPart(*tts_, ScreenPart::lessonPicker);", false},
        {"home/presentation/view/x.cpp", "    AccountFormKeys::install(*this, controller_->speech(), {});", false},
        {"home/presentation/view/x.cpp", "    speech_ = ScreenVoices::speechFor(part);", false},
        {"home/presentation/logic/x.cpp", "    // not Platform::current().speech->create()", false},
        {"core/util/screen_voices.cpp", "    auto engine = Platform::current().speech->create();", false},
        {"core/platform/qt_speech_service.cpp", "    QTextToSpeech engine;", false},
        {"main.cpp", "    p->speech = std::make_unique<SpeechEngineFactory>(std::move(speech));", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!voicesPastTheOnePlace(QString::fromLatin1(c.path), QString::fromLatin1(c.line)).isEmpty(), c.found)
            << c.path << ": " << c.line;
}

TEST(SpeechSources, EveryVoiceComesFromTheOnePlace)
{
    const QString root = QStringLiteral(KORUMBELA_SOURCE_DIR);
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    QStringList found;
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << file.fileName().toStdString();
        ++files;
        found << voicesPastTheOnePlace(QDir(root).relativeFilePath(file.fileName()), QString::fromUtf8(file.readAll()));
    }
    ASSERT_GT(files, 300) << "the sources were not found under " KORUMBELA_SOURCE_DIR;
    EXPECT_TRUE(found.isEmpty()) << "a voice made past ScreenVoices::speechFor:\n" << found.join(u'\n').toStdString();
}

} // namespace
