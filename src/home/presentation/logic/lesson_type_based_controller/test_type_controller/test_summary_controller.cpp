/*
 * Turns the marks of a finished test into a score, a grade and an encouragement, lets the learner
 * hear them and leads on to the next lesson or back to the test. init() has to run first, because
 * key handling and the ways out depend on the grade it sets. Sound runs as a chain: the spoken
 * grade, after a delay the side sound, then the encouragement, with a fallback wherever a file
 * fails to play. Enter closes that chain and leaves by retry() or moveOn(), which share one latch,
 * left_; a first or master test passes through the certificate steps before moveOn().
 */
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/test_summary_controller.h"

#include "core/platform/dialogs.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/common_function_util.h"
#include "core/util/constant.h"
#include "core/util/input_flags.h"
#include "core/util/loggable_address.h"
#include "home/data/datasource/downloader.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/model/final_user_details_model.h"
#include "home/data/model/json_reader.h"
#include "home/domain/usecase/use_cases.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>

namespace {

// The codes are the decimal text of a logical key, the form onKeyPressedByUser() builds before it
// compares. A release with Shift held gets an S in front and so matches none of these three.
const QString f2Code = QStringLiteral("4294969346");
const QString f6Code = QStringLiteral("4294969350");
const QString enterCode = QStringLiteral("4294967309");

const QString good = QStringLiteral("Good");
const QString average = QStringLiteral("Average");
const QString bad = QStringLiteral("Bad");

// The configuration columns of the first and the master test of a course language.
using TestColumn = decltype(&OtherMasterConfigurationTableData::mr_first_test);
// Pointers to members, not values: the same pair can be applied to whichever row has been read.
struct TestColumns {
    TestColumn first;
    TestColumn master;
};

// Expects a lower-case code. Any code not in the table, "hi" included, gets the hi columns, so a
// new course language needs its own entry here.
TestColumns testColumnsOf(const QString& lowerCaseCode)
{
    using Row = OtherMasterConfigurationTableData;
    static const QHash<QString, TestColumns> columns {
        {QStringLiteral("en_mr"), {&Row::en_mr_first_test, &Row::en_mr_master_test}},
        {QStringLiteral("en"), {&Row::en_first_test, &Row::en_master_test}},
        {QStringLiteral("mr"), {&Row::mr_first_test, &Row::mr_master_test}},
        {QStringLiteral("de"), {&Row::de_first_test, &Row::de_master_test}},
        {QStringLiteral("en_hi"), {&Row::en_hi_first_test, &Row::en_hi_master_test}},
        {QStringLiteral("en_kn"), {&Row::en_kn_first_test, &Row::en_kn_master_test}},
    };
    return columns.value(lowerCaseCode, {&Row::hi_first_test, &Row::hi_master_test});
}

// A parse error is asked for its own message; any other exception gives its what() text, read as
// UTF-8.
QString describe(const std::exception& error)
{
    if (const auto* parse = dynamic_cast<const json::ParseError*>(&error))
        return parse->message();
    return QString::fromUtf8(error.what());
}

} // namespace

// Only stores what it is given and creates the two players; scoring, saving and sound wait for
// init().
TestSummaryController::TestSummaryController(
    const UseCases& useCases, Step onNext, Step onRetry, double accuracy, double wpm, QObject* parent)
    : LessonScreenController(useCases, ScreenPart::testSummary, parent)
    , onNext_(std::move(onNext))
    , onRetry_(std::move(onRetry))
    , accuracy_(accuracy)
    , wpm_(wpm)
    , feedbackAudioPlayer_(sound().createPlayer())
    , sideAudioPlayer_(sound().createPlayer())
    , doublePress_(*Platform::current().scheduler, DoublePressRecognizer::lessonWindowMs)
{
}

// Pending steps and players go first, then the keyboard, so that no delayed sound or key reaches a
// controller that is being destroyed.
TestSummaryController::~TestSummaryController()
{
    disposeAudioObject();
    detachKeyboard();
}

// An equal state is dropped without a signal. The first call from init() does emit, since a grade
// is never empty while the initial state's is.
void TestSummaryController::publish(TestSummaryViewState next)
{
    if (next == state_)
        return;
    state_ = std::move(next);
    emit stateChanged(state_);
}

// Adding half the divisor before the whole-number division rounds to the nearest percent: 23 of 40
// gives (4600 + 40) / 80 = 58, and 1 of 3 gives (200 + 3) / 6 = 33. The 64-bit factors keep the
// multiplication by 200 from overflowing an int.
double TestSummaryController::getScoreRating()
{
    const int obtained = Constants::testMarksObtained;
    const int total = Constants::testTotalMarks;
    // Whole numbers throughout: in doubles 23 / 40 * 100 is just under 57.5 and an exact half would
    // go down.
    const double score = total <= 0 ? 0.0 : double((200 * qint64(obtained) + total) / (2 * qint64(total)));
    Log::write(QStringLiteral("Marks Obtained in Test summary is ") + QString::number(score, 'f', 1) + QStringLiteral(" %"));
    return score;
}

QString TestSummaryController::gradeOf(double score)
{
    // Slabs of 0 would pass every test: without its evaluation row a course passes none.
    if (!Constants::hasScoreSlabs)
        return bad;
    // The higher slab is tested first, otherwise a good score would already match the average one.
    // With slabs of 80 and 50, a score of 80 is Good, 79 is Average and 49 is Bad.
    if (score >= Constants::goodScoreSlab)
        return good;
    if (score >= Constants::averageScoreSlab)
        return average;
    return bad;
}

std::array<StarFill, 5> TestSummaryController::starsOf(double score)
{
    // A score of 50 gives a rating of 2.5: two full stars, a half one (2.5 - 0.5 <= 2) and two
    // empty. A score of 51 gives 2.55, which is past the half, so the third star is full.
    const double rating = score / 20.0;
    std::array<StarFill, 5> stars {};
    for (int k = 1; k <= 5; ++k) {
        // The rating at which this star begins: 0 for the first star, 4 for the fifth.
        const double before = k - 1;
        if (before >= rating)
            stars[k - 1] = StarFill::empty;
        else if (rating - 0.5 <= before)
            stars[k - 1] = StarFill::half;
        else
            stars[k - 1] = StarFill::full;
    }
    return stars;
}

void TestSummaryController::init()
{
    // The order matters from here on: the grade needs the score, and the choice of messages as
    // well as isPassed() need the grade.
    score_ = getScoreRating();
    grade_ = gradeOf(score_);
    if (!Constants::hasScoreSlabs)
        Log::write(QStringLiteral("No evaluation slabs for the course language: the test is graded Bad"));
    // The low-score lists are the starting point, so a Bad grade needs no branch of its own.
    const QStringList* messages = &Constants::listOfEncouragementMsgOfLowScore;
    const QStringList* audios = &Constants::listOfEncouragementAudioOfLowScore;
    const QStringList* sounds = &Constants::listOfSoundPlayedAfterPoorAttemptLesson;
    if (grade_ == good) {
        messages = &Constants::listOfEncouragementMsgOfGoodScore;
        audios = &Constants::listOfEncouragementAudioOfGoodScore;
        sounds = &Constants::listOfSoundPlayedAfterGoodAttemptLesson;
    } else if (grade_ == average) {
        messages = &Constants::listOfEncouragementMsgOfAverageScore;
        audios = &Constants::listOfEncouragementAudioOfAverageScore;
        sounds = &Constants::listOfSoundPlayedAfterAverageAttemptLesson;
    }
    // value(0) yields an empty string for an empty list. An empty message is then caught in
    // playTextToSpeech().
    encouragementMessage_ = messages->value(0);
    encouragementAudio_ = audios->value(0);
    sideSoundName_ = sounds->value(0);
    messageAudioFolder_ = Constants::getRightWrongAudioMessagePath();
    sideSoundFolder_ = Constants::getSideAudioFilePath();

    // A failed test skips all of this: no lesson numbers are looked up, no special message is
    // chosen and no progress is saved.
    if (isPassed()) {
        // Has to come before the comparisons below, which read the two lesson numbers it fills in.
        fetchConfigFromlocalDB();
        const std::optional<qint64> number = currentLessonNumber();
        // Text and recording are replaced independently; where a list is empty, the one chosen by
        // grade stays.
        const auto replaceFrom = [this](const QStringList& texts, const QStringList& recordings) {
            if (!texts.isEmpty())
                encouragementMessage_ = texts.first();
            if (!recordings.isEmpty())
                encouragementAudio_ = recordings.first();
        };
        // A lesson number of 0 means that none was found, so it must not match. If both numbers
        // are the same, the lesson counts as the first test, as it does in onEnter().
        if (number && firstTestLessonNumber_ != 0 && *number == firstTestLessonNumber_)
            replaceFrom(Constants::listOfFirstTestMessage, Constants::listOfFirstTestAudioMessage);
        else if (number && masterTestLessonNumber_ != 0 && *number == masterTestLessonNumber_)
            replaceFrom(Constants::listOfMasterTestMessage, Constants::listOfMasterTestAudioMessage);
        Constants::isLessonListRefreshNeeded = true;
        // The row is the progress store's: no context, so nothing that happens to this screen
        // (Enter, a shortcut key, a logout) can cut it short.
        CommonFunctionUtil(useCases()).saveCurrentUserProgressOnServerAndDatabase(
            true, currentSubLessonServerId(), accuracy_, score_, wpm_, false);
    }
    // Published only now, so that the view gets the final message and not the one the first or
    // master test has just replaced.
    publish(TestSummaryViewState {score_, grade_, encouragementMessage_});
    playAudio();
}

// False as long as init() has not set a grade.
bool TestSummaryController::isPassed() const
{
    return grade_ == good || grade_ == average;
}

// An index outside the lesson list gives no number instead of reaching at(), which requires a
// valid index. Callers then treat the lesson as neither first nor master test.
std::optional<qint64> TestSummaryController::currentLessonNumber()
{
    const int index = Constants::currentLessonIndex;
    if (index < 0 || index >= Constants::listOfLessonTableData.size())
        return std::nullopt;
    return Constants::listOfLessonTableData.at(index).number;
}

// With an index outside the list, value() supplies a default-constructed entry and the id is taken
// from that.
QString TestSummaryController::currentSubLessonServerId()
{
    return Constants::subLessonList.value(Constants::currentSubLessonIndex).serverId;
}

// A failure here is only logged. The lesson numbers stay 0, so a passed test keeps its ordinary
// message and Enter moves on without a certificate offer.
void TestSummaryController::fetchConfigFromlocalDB()
{
    const QString code = CommonFunctionUtil::getCurrentCourseLanguage().value_or(QStringLiteral("MR"));
    try {
        otherMasterConfigurationTableData_ = useCases().fetchConfigData.call(code);
    } catch (const std::exception& error) {
        Log::write(QStringLiteral("Exception occured in fetching status list from server ") + describe(error));
        return;
    }
    if (otherMasterConfigurationTableData_)
        setLessonNumbersOfTest();
}

// Picks the two columns by language: a course code of "EN_HI" is lowered to "en_hi" and reads
// en_hi_first_test and en_hi_master_test. The first column is read first, so when it is empty the
// master number stays 0 as well.
void TestSummaryController::setLessonNumbersOfTest()
{
    const std::optional<QString> language = CommonFunctionUtil::getCurrentCourseLanguage();
    if (!language || !otherMasterConfigurationTableData_)
        return;
    const TestColumns columns = testColumnsOf(language->toLower());
    const OtherMasterConfigurationTableData& row = *otherMasterConfigurationTableData_;
    // An empty column ends the step with what has been set so far.
    if (!(row.*columns.first))
        return;
    firstTestLessonNumber_ = int(*(row.*columns.first));
    if (!(row.*columns.master))
        return;
    masterTestLessonNumber_ = int(*(row.*columns.master));
}

// The grade is spoken at once and the side sound follows after sideSoundDelayMs. While that step
// is pending, repeatLastPlayedAudio() and keys without a meaning stay silent.
void TestSummaryController::playAudio()
{
    listenTestScore();
    startStep(DelayedStep::summarySound, sideSoundDelayMs, [this] { playSideAudios(); });
}

// Both players are stopped first, so the sentence is not spoken over a side sound or an
// encouragement. The pending summary step is left alone, so the chain still goes on after an early
// F2.
void TestSummaryController::listenTestScore()
{
    sound().stop(feedbackAudioPlayer_);
    sound().stop(sideAudioPlayer_);
    SpeechRequest request;
    request.text = QStringLiteral("Test Score : ") + grade_;
    request.style = SpeechStyle::plain;
    // The sentence is English whatever the course language, so its language is set explicitly.
    request.language = scoreLanguage;
    request.rememberForRepeat = false;
    sound().speak(std::move(request));
}

// Starts the encouragement in either case: directly when the side sound ends, or after a further
// delay when it cannot be played. A missing file therefore costs the learner only that sound.
void TestSummaryController::playSideAudios()
{
    if (SoundDesk::isReleased(sideAudioPlayer_))
        return;
    sound().playFile(sideAudioPlayer_, sideSoundFolder_, sideSoundName_, [this] {
        sound().stop(sideAudioPlayer_);
        playFeedbackAudios();
    }, [this] {
        Log::write(QStringLiteral("Exception accur in playSideAudios in TestSummaryController cannot play \"")
            + sideSoundFolder_ + sideSoundName_ + u'"');
        // Uses the same step as the first wait, so this pause also counts as pending for the key
        // handling.
        startStep(DelayedStep::summarySound, sideSoundDelayMs, [this] { playFeedbackAudios(); });
    });
}

// Also serves F6, hence the stop before playing: a message still running starts over. If the
// recording fails, the text of the same message is spoken instead.
void TestSummaryController::playFeedbackAudios()
{
    if (SoundDesk::isReleased(feedbackAudioPlayer_))
        return;
    sound().stop(feedbackAudioPlayer_);
    sound().playFile(feedbackAudioPlayer_, messageAudioFolder_, encouragementAudio_, {}, [this] {
        Log::write(QStringLiteral("Exception accur in playFeedbackAudios in TestSummaryController cannot play \"")
            + messageAudioFolder_ + encouragementAudio_ + u'"');
        playTextToSpeech(feedbackAudioPlayer_, encouragementMessage_);
    });
}

void TestSummaryController::playTextToSpeech(AudioPlayer* player, const QString& text)
{
    if (text.trimmed().isEmpty()) {
        Log::write(QStringLiteral("Given text in play to speech function is empty"));
        // Nothing will be spoken, so the player is marked completed here; a released player must
        // not be touched.
        if (!SoundDesk::isReleased(player))
            player->markCompleted();
        return;
    }
    SpeechRequest request;
    request.text = text;
    request.style = SpeechStyle::plain;
    request.rememberForRepeat = false;
    request.player = player;
    sound().speak(std::move(request));
}

void TestSummaryController::repeatLastPlayedAudio()
{
    // Before its turn the message would cut the grade short; it follows the grade anyway.
    if (isStepPending(DelayedStep::summarySound))
        return;
    playFeedbackAudios();
}

// Acts on releases only, and only on those whose press was seen here. keysDown_ is given each
// event before the early return, because it has to see the presses to recognise their releases.
bool TestSummaryController::onKeyPressedByUser(const KeyEvent& event)
{
    // A release whose press went to the test (Enter on its last answer, F4) is no key here: the
    // summary would be left before its grade is heard.
    const bool pressSeen = keysDown_.take(event);
    // A new press ends the suppression that a shifted key has started, so at most the releases up
    // to that press are lost.
    if (event.isDown())
        ignoreNextKeyUp_ = false;
    if (!event.isUp() || ignoreNextKeyUp_ || !pressSeen)
        return true;
    // The summary is not held up by a keyboard that a test left blocked.
    if (InputFlags::isKeyboardBlocked())
        Log::write(QStringLiteral("Keyboard is Blocked !!"));
    QString code = QString::number(event.logicalKey);
    // After Shift+F2 two releases arrive. If F2 comes up first, it is handled as "S4294969346" and
    // the release of Shift that follows is ignored.
    if (event.shift) {
        code.prepend(u'S');
        ignoreNextKeyUp_ = true;
    }
    if (code == f6Code)
        repeatLastPlayedAudio();
    else if (code == f2Code)
        listenTestScore();
    else if (code == enterCode)
        onEnter();
    else if (!sound().isSounding() && !isStepPending(DelayedStep::summarySound))
        // A key with no meaning here once all is said: the learner hears where they are.
        listenTestScore();
    // The recogniser has logged the double press.
    const std::optional<QString> doubled = doublePress_.keyReleased(code);
    // The recogniser is fed after the single-key actions and with every code that gets this far,
    // so a double press is found whatever the first release did.
    if (doubled
        && (*doubled == ShortcutKeyImplementation::f4KeyCode || *doubled == ShortcutKeyImplementation::f8KeyCode
            || *doubled == ShortcutKeyImplementation::f9KeyCode)) {
        // The keyboard is given up before the shortcut runs, so its keys do not reach the summary
        // too. onResumeAfterGettingFocusAgain() attaches it again.
        detachKeyboard();
        shortcutFor(*doubled).onShortCutKeyPressedByUser();
    }
    return true;
}

// A Bad grade goes back to the test, an ordinary pass moves on at once, and a passed first or
// master test gets the certificate offer after a short delay. In each case keyboard and sound are
// let go before anything else is opened.
void TestSummaryController::onEnter()
{
    if (!isPassed()) {
        detachKeyboard();
        disposeAudioObject();
        retry();
        return;
    }
    const std::optional<qint64> number = currentLessonNumber();
    const bool isFirst = number && firstTestLessonNumber_ != 0 && *number == firstTestLessonNumber_;
    // Excluding isFirst keeps the two kinds apart when both numbers are equal; the certificate
    // steps know just this one flag.
    const bool isMaster = !isFirst && number && masterTestLessonNumber_ != 0 && *number == masterTestLessonNumber_;
    // Nothing of the summary sounds once the learner has chosen to go on.
    detachKeyboard();
    disposeAudioObject();
    if (!isFirst && !isMaster) {
        moveOn();
        return;
    }
    // Prevents a second offer while one is waiting, open or being answered.
    if (isCertificateDialogScheduled_)
        return;
    isCertificateDialogScheduled_ = true;
    Platform::current().scheduler->singleShot(
        certificateOfferDelayMs, this, [this, isMaster] { callDialogToDownloadCertificate(isMaster); });
}

// std::exchange sets the latch and returns its old value, so the first call of moveOn() or retry()
// wins and later ones of either do nothing. The latch closes even when no callback was given.
void TestSummaryController::moveOn()
{
    if (std::exchange(left_, true))
        return;
    if (onNext_)
        onNext_();
}

void TestSummaryController::retry()
{
    if (std::exchange(left_, true))
        return;
    if (onRetry_)
        onRetry_();
}

void TestSummaryController::callDialogToDownloadCertificate(bool isMaster)
{
    // Any answer other than "yes", in whatever case, counts as a refusal and moves on. After a
    // "yes" the scheduled flag stays set until the certificate request has been answered.
    Platform::current().dialogs->offerDownload(certificateQuestion, this, [this, isMaster](const QString& answer) {
        if (answer.compare(QLatin1String("yes"), Qt::CaseInsensitive) != 0) {
            isCertificateDialogScheduled_ = false;
            moveOn();
            return;
        }
        // This time the completed row also goes to the server, before the certificate is asked for.
        CommonFunctionUtil(useCases()).saveCurrentUserProgressOnServerAndDatabase(true, currentSubLessonServerId(),
            accuracy_, score_, wpm_, true, this, [this, isMaster] { fetchCertificateFromServer(isMaster); });
    });
}

// Every failing outcome is logged and ends in moveOn(), so a missing certificate does not hold the
// learner back.
void TestSummaryController::fetchCertificateFromServer(bool isMaster)
{
    useCases().getCertificate.call(isMaster, this, [this, isMaster](const APIResponse& response) {
        isCertificateDialogScheduled_ = false;
        if (!response.isSuccess()) {
            Log::write(QStringLiteral("API failed to fetch certificate"));
            moveOn();
            return;
        }
        const QVariant& body = response.success().response;
        // Reading before checking does no harm: in Qt a missing key gives an undefined value and
        // toObject() on anything but an object gives an empty one. The checks below then sort out
        // the result.
        const QJsonValue data = body.value<QJsonObject>().value(QStringLiteral("data"));
        const QJsonValue address = data.toObject().value(QStringLiteral("certificate_url"));
        // A null or missing certificate_url is let through and becomes the empty text handled
        // further down; a number or a list is rejected here.
        if (!body.canConvert<QJsonObject>() || !data.isObject()
            || !(address.isString() || address.isNull() || address.isUndefined())) {
            Log::write(QStringLiteral("Exception occured in fetching status list from server ")
                + QStringLiteral("the answer holds no data.certificate_url text"));
            moveOn();
            return;
        }
        const QString url = address.toString();
        // A signed address carries its signature in the query: the log shows the rest only.
        Log::write(QStringLiteral("Certificate URL received: ") + (url.isEmpty() ? url : loggableAddress(QUrl(url))));
        if (url.isEmpty()) {
            Log::write(QStringLiteral("Certificate URL is null or empty"));
            moveOn();
            return;
        }
        openPDF(url, isMaster);
    });
}

// The stored user supplies the name for the file. Without a user, a readable name or a valid
// address there is no download, but the learner still moves on.
void TestSummaryController::openPDF(const QString& certificateUrl, bool isMaster)
{
    const std::optional<QJsonObject> user = LocalSfStorage().getUserObject();
    if (!user) {
        Log::write(QStringLiteral("Error downloading PDF: no stored user object"));
        moveOn();
        return;
    }
    QString name;
    try {
        name = FinalUserDetailsModel::fromJson(*user).name;
    } catch (const std::exception& error) {
        Log::write(QStringLiteral("Error downloading PDF: ") + describe(error));
        moveOn();
        return;
    }
    // Strict mode refuses a malformed address, which the default tolerant mode would try to
    // repair.
    const QUrl url(certificateUrl, QUrl::StrictMode);
    if (!url.isValid()) {
        Log::write(QStringLiteral("Error downloading PDF: the certificate address does not parse"));
        moveOn();
        return;
    }
    // The download goes on in the background, beyond this screen, while the next lesson opens.
    useCases().downloadCertificate.call(
        url, Downloader::certificateFileName(name, isMaster), static_cast<const QObject*>(nullptr), std::function<void(bool)>());
    // Does not wait for the download, whose result is not observed here.
    moveOn();
}

// Silences the screen but keeps both players usable, unlike disposeAudioObject(). Forgetting the
// held keys means that a release arriving later, without a new press, is ignored.
void TestSummaryController::stopCurrentPlayingAudio()
{
    keysDown_.clear();
    cancelDelayedSteps();
    sound().stop(feedbackAudioPlayer_);
    sound().stop(sideAudioPlayer_);
    sound().stopSpeech();
    Log::write(QStringLiteral("Test summary objects is stopped"));
}

// Steps are cancelled before the players are released, so that none of them fires afterwards. From
// here on playSideAudios() and playFeedbackAudios() return at once.
void TestSummaryController::disposeAudioObject()
{
    cancelDelayedSteps();
    sound().releaseAll();
}

void TestSummaryController::onResumeAfterGettingFocusAgain()
{
    // A press before the page on top cannot pair with one after it.
    doublePress_.reset();
    // Undoes the detaching done before a shortcut was opened; the encouragement is then heard
    // again.
    attachKeyboard();
    repeatLastPlayedAudio();
}
