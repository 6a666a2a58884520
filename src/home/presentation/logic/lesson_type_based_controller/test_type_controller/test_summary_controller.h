#pragma once

#include "core/database/tables/other_master_configuration_table.h"
#include "core/platform/key_event.h"
#include "core/util/double_press_recognizer.h"
#include "core/util/keys_pressed_here.h"
#include "home/presentation/logic/lesson_screen/lesson_screen_controller.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

class AudioPlayer;

// How much of one star is drawn.
enum class StarFill { empty, half, full };

// What the test summary draws. The numeric score, the accuracy and the speed are not shown.
struct TestSummaryViewState {
    double score = 0;
    // "Good", "Average" or "Bad"; empty until the summary has found it.
    QString grade;
    QString encouragementMessage;

    bool operator==(const TestSummaryViewState&) const = default;
};

// The end of every test lesson. From the test marks of the whole lesson it takes a score in
// percent, a grade and five stars; it speaks the grade, plays the grade's side sound and then its
// spoken encouragement, and records a passed (Good or Average) test lesson as completed. Enter
// moves on (after the course's first or master test, by way of the certificate offer) or, after a
// Bad test, starts the test lesson again. Double F4, F8 and F9 are the shortcut keys.
//
// Whatever road is taken out of it, onNext or onRetry runs at most once, and exactly once for the
// road Enter opens, the certificate offer with each of its outcomes included.
class TestSummaryController final : public LessonScreenController {
    Q_OBJECT
public:
    using Step = std::function<void()>;

    static constexpr int sideSoundDelayMs = 2000;
    static constexpr int certificateOfferDelayMs = 200;
    static inline const QString scoreLanguage = QStringLiteral("en-US");
    static inline const QString certificateQuestion = QStringLiteral(
        "Would you like to download the certificate now?\n\nPlease Note:this will require active internet connection");

    TestSummaryController(const UseCases& useCases, Step onNext, Step onRetry, double accuracy, double wpm,
        QObject* parent = nullptr);
    ~TestSummaryController() override;

    // The score, the grade and its messages, the progress row of a passed test, then the sound.
    void init();
    const TestSummaryViewState& state() const { return state_; }

    // The test marks in percent, a whole number (halves away from zero); 0 without any marks.
    static double getScoreRating();
    // The grade of a score by the course language's slabs ("greater than or equal"); "Bad" when the
    // course language has none.
    static QString gradeOf(double score);
    // The five stars of a score: the rating is score / 20, not rounded; a star is half drawn when
    // the rating ends at most half a star into it, and full when it goes further.
    static std::array<StarFill, 5> starsOf(double score);

    int firstTestLessonNumber() const { return firstTestLessonNumber_; }
    int masterTestLessonNumber() const { return masterTestLessonNumber_; }
    bool isCertificateDialogScheduled() const { return isCertificateDialogScheduled_; }

    // Every key event of the screen; answers that it is handled.
    bool onKeyPressedByUser(const KeyEvent& event);
    // F2: the score sentence again.
    void listenTestScore();
    // F6: the encouragement again.
    void repeatLastPlayedAudio();
    void stopCurrentPlayingAudio() override;
    void disposeAudioObject() override;
    void onResumeAfterGettingFocusAgain() override;

protected:
    // Its sounds carry nothing on: it falls quiet at once when another window takes the keyboard.
    bool mayGoQuiet() const override { return true; }

public:
    // The certificate offer of a passed first (isMaster false) or master test.
    void callDialogToDownloadCertificate(bool isMaster);

signals:
    void stateChanged(const TestSummaryViewState& state);

private:
    void publish(TestSummaryViewState next);
    void fetchConfigFromlocalDB();
    void setLessonNumbersOfTest();
    void playAudio();
    void playSideAudios();
    void playFeedbackAudios();
    void playTextToSpeech(AudioPlayer* player, const QString& text);
    void onEnter();
    void fetchCertificateFromServer(bool isMaster);
    // The file is named by the learner and the kind of certificate.
    void openPDF(const QString& certificateUrl, bool isMaster);
    // The two ways out; each runs once, and only one of them.
    void moveOn();
    void retry();
    bool isPassed() const;
    static std::optional<qint64> currentLessonNumber();
    static QString currentSubLessonServerId();

    Step onNext_;
    Step onRetry_;
    const double accuracy_;
    const double wpm_;
    TestSummaryViewState state_;
    double score_ = 0;
    QString grade_;
    QString encouragementMessage_;
    QString encouragementAudio_;
    QString messageAudioFolder_;
    QString sideSoundName_;
    QString sideSoundFolder_;
    std::optional<OtherMasterConfigurationTableData> otherMasterConfigurationTableData_;
    int firstTestLessonNumber_ = 0;
    int masterTestLessonNumber_ = 0;
    bool isCertificateDialogScheduled_ = false;
    bool ignoreNextKeyUp_ = false;
    bool left_ = false;
    AudioPlayer* feedbackAudioPlayer_;
    AudioPlayer* sideAudioPlayer_;
    KeysPressedHere keysDown_;
    DoublePressRecognizer doublePress_;
};
