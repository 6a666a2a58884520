// F7 in a word lesson of the Devanagari courses: the course and its media archive come from the
// local content server as a new learner's first download brings them, and the spelling of the
// expected word plays each letter that has a recording from that recording. Driven by keys only.

#include "end_to_end/tour.h"

namespace {

struct SpelledCourse {
    const char* courseLanguage;
    // The word practice with reinforcement asks for कर: र is the course's letter with a recording.
    const char* subLessonId;
    const char* letterRecording;
};

void PrintTo(const SpelledCourse& course, std::ostream* out)
{
    *out << course.courseLanguage << " sub-lesson " << course.subLessonId;
}

class WordSpelling : public ::testing::TestWithParam<SpelledCourse> {};

// What was said and played since line `from` of the transcript, in order.
QStringList heardSince(const Transcript& transcript, qsizetype from)
{
    QStringList heard;
    for (const QString& line : transcript.lines().mid(from))
        if (line.startsWith(QLatin1String("say ")) || line.startsWith(QLatin1String("play ")))
            heard << line;
    return heard;
}

TEST_P(WordSpelling, F7PlaysTheRecordingOfALetterOfTheExpectedWord)
{
    const SpelledCourse course = GetParam();
    FirstRun run;
    signUpAndReachTheLessons(run, QLatin1String(course.courseLanguage));
    if (::testing::Test::HasFatalFailure())
        return;
    openLessonAt(run, 1);
    if (::testing::Test::HasFatalFailure())
        return;
    skipToTheSubLesson(run, QLatin1String(course.subLessonId));
    if (::testing::Test::HasFatalFailure())
        return;
    startFromTheWelcome(run, QStringLiteral("LessonTypeName.WORD_PRACTICE_REINFORCEMENT"));
    if (::testing::Test::HasFatalFailure())
        return;

    const QString letter = QStringLiteral("play ") + Constants::getCharacterAudioFilePath() + QLatin1String(course.letterRecording);
    const qsizetype before = run.fake.transcript.lines().size();
    run.press(Qt::Key_F7);
    ASSERT_TRUE(run.letUntil([&] { return run.fake.transcript.lines().mid(before).contains(letter); }, 10000))
        << heardSince(run.fake.transcript, before).join(u'\n').toStdString();
    run.let(2000);
    run.step(QStringLiteral("spelled"));

    // The word, then its letters: क has no recording and is spoken slowly, र is played from its own.
    const QStringList expected {QString::fromUtf8("say hi-IN 0.3 \"कर\""), QString::fromUtf8("say hi-IN 0.3 \"क\""), letter};
    EXPECT_EQ(heardSince(run.fake.transcript, before).mid(0, expected.size()), expected);
    const QString played = letter.mid(QStringLiteral("play ").size());
    EXPECT_TRUE(run.fake.audio.playedToTheEnd.contains(played)) << played.toStdString();
}

INSTANTIATE_TEST_SUITE_P(DevanagariCourses, WordSpelling,
    ::testing::Values(SpelledCourse {"MR", "1117", "c_mr_1503.wav"}, SpelledCourse {"HI", "2117", "c_hi_2503.wav"}),
    [](const ::testing::TestParamInfo<SpelledCourse>& info) { return std::string(info.param.courseLanguage); });

} // namespace
