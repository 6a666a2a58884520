/*
 * Keeps a contact request's reason, lesson and description and sends them once checked. Typing a
 * number and choosing a picker row both end in the same three fields: the filtered list, the
 * chosen lesson and its text, which must be changed together because the picker, the spoken prompt
 * and the check each read a different one. Two timers delay the row frame and the return of the
 * focus. submit chains check, request and confirmation, each step starting only when the one
 * before succeeded.
 */
#include "home/presentation/logic/other_controller/contact_dolmet_controller.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/common_function_util.h"
#include "core/util/form_validator.h"
#include "core/util/screen_voices.h"

namespace {

QString lessonFieldText(const LessonTableData& lesson)
{
    // Lesson 12 named Basics gives "12-Basics".
    return QString::number(lesson.number) + QLatin1Char('-') + lesson.name;
}

} // namespace

ContactDolmetController::ContactDolmetController(ContactDolmetUsercase useCase, QObject* parent)
    : QObject(parent)
    , useCase_(std::move(useCase))
    , selectedReason_(Constants().complaintReasonList.value(0))
{
    // Both timers are made here once and restarted later. The first reads pendingHighlight_ when
    // it fires, not when it is started.
    Scheduler& scheduler = *Platform::current().scheduler;
    highlightTimer_ = scheduler.createTimer([this] {
        highlightedIndex_ = pendingHighlight_;
        emit highlightedIndexChanged(highlightedIndex_);
    });
    lessonFieldFocusTimer_ = scheduler.createTimer([this] { emit focusRequested(FormFields::lessonType); });
    init();
}

ContactDolmetController::~ContactDolmetController()
{
    if (tts_)
        tts_->stop();
}

bool ContactDolmetController::isLessonRelated() const
{
    // The reason is matched by its text against the third entry of the list, so reordering that
    // list changes which reason asks for a lesson.
    return selectedReason_ == Constants().complaintReasonList.value(2);
}

void ContactDolmetController::init()
{
    courseLessons_ = Constants::listOfLessonTableData;
    filteredLessons_ = courseLessons_;
    initializeTts();
}

void ContactDolmetController::initializeTts()
{
    tts_ = ScreenVoices::speechFor(ScreenPart::contactFormLesson);
    tts_->setLanguage(CommonFunctionUtil::getForCurrentLanguageTTS(true));
    tts_->setPitch(1.1);
    tts_->setSpeechRate(0.5);
    tts_->setVolume(1.0);
}

void ContactDolmetController::setSelectedReason(const QString& reason)
{
    // The lesson choice is kept when the reason changes; submitDetailsToServer decides whether it
    // is sent.
    selectedReason_ = reason;
    emit lessonsChanged();
}

void ContactDolmetController::setReasonText(const QString& text)
{
    reasonText_ = text;
}

void ContactDolmetController::filterList(const QString& text)
{
    lessonSearchText_ = text;
    // The old choice is dropped before the search, so a number that matches nothing cannot leave
    // the former lesson selected.
    selectedLesson_.reset();
    selectedLessonText_.clear();
    filteredLessons_.clear();
    if (text.isEmpty()) {
        filteredLessons_ = courseLessons_;
    } else {
        // The number as written: 1 is not 10, and 01 is no lesson.
        for (const LessonTableData& lesson : std::as_const(courseLessons_))
            if (QString::number(lesson.number) == text)
                filteredLessons_.append(lesson);
        if (!filteredLessons_.isEmpty()) {
            // Should several lessons share the number, the first in course order is chosen.
            selectedLesson_ = filteredLessons_.first();
            selectedLessonText_ = lessonFieldText(*selectedLesson_);
        }
    }
    emit lessonsChanged();
}

int ContactDolmetController::pickerStartIndex() const
{
    // An empty search also fills filteredLessons_, with the whole course, so the text is what
    // tells whether a lesson is chosen.
    if (selectedLessonText_.isEmpty() || filteredLessons_.isEmpty())
        return 0;
    // The picker lists the whole course, so the index is looked up there by serverId. A lesson
    // that is alone in the filtered list but twelfth in the course gives 11.
    const QString& shown = filteredLessons_.first().serverId;
    for (int i = 0; i < courseLessons_.size(); ++i)
        if (courseLessons_.at(i).serverId == shown)
            return i;
    return 0;
}

void ContactDolmetController::openPicker(int startIndex)
{
    // The frame starts on the first row and moves to startIndex when the timer fires.
    highlightedIndex_ = 0;
    emit highlightedIndexChanged(highlightedIndex_);
    pendingHighlight_ = startIndex;
    highlightTimer_->start(pickerHighlightDelayMs);
}

void ContactDolmetController::onPickerRowFocused(int index)
{
    if (index < 0 || index >= courseLessons_.size())
        return;
    // A row reached before the opening frame moved keeps its place.
    highlightTimer_->stop();
    // Set directly, since the timer that would have moved the frame has just been stopped.
    highlightedIndex_ = index;
    emit highlightedIndexChanged(index);
    const LessonTableData& lesson = courseLessons_.at(index);
    speak(QString::number(lesson.number) + lesson.name, ScreenPart::lessonPicker);
}

void ContactDolmetController::setSelectedLesson(const LessonTableData& lesson)
{
    lessonSearchText_.clear();
    // The list shrinks to this one lesson, because pickerStartIndex takes its first entry as the
    // lesson in the field.
    filteredLessons_ = {lesson};
    selectedLessonText_ = lessonFieldText(lesson);
    selectedLesson_ = lesson;
    emit lessonsChanged();
    lessonFieldFocusTimer_->start(lessonFieldFocusDelayMs);
}

void ContactDolmetController::onLessonFieldFocused()
{
    // Cuts off a picker row still being spoken when the focus comes back to the field.
    if (tts_)
        tts_->stop();
    speak(selectedLessonText_.isEmpty() ? selectLessonPrompt : selectedLessonPrefix + selectedLessonText_,
        ScreenPart::contactFormLesson);
}

void ContactDolmetController::speak(const QString& text, ScreenPart part)
{
    if (!tts_)
        return;
    // One engine serves both places, so the part is set before each text.
    ScreenVoices::setPart(*tts_, part);
    tts_->speak(text);
}

void ContactDolmetController::validateContactDolmetData(std::function<void(bool passed)> done)
{
    // No chosen lesson reaches the validator as an empty name.
    const QString lessonName = selectedLesson_ ? selectedLesson_->name : QString();
    FormValidator().validateContactDolmetData(this, selectedReason_.trimmed(), lessonName, reasonText_.trimmed(),
        [this, done = std::move(done)](FormFields field) {
            if (field != FormFields::none)
                emit focusRequested(field);
            done(field == FormFields::none);
        });
}

void ContactDolmetController::setState(ContactDolmetState state)
{
    state_ = state;
    emit stateChanged(state_);
}

void ContactDolmetController::submitDetailsToServer(std::function<void(bool accepted)> done)
{
    if (state_.isLoading) {
        Log::write(busyLog);
        done(false);
        return;
    }
    setState({true, true});
    // Only a request about a lesson names one, whatever was chosen under another reason before.
    const QString lessonId = isLessonRelated() && selectedLesson_ ? selectedLesson_->serverId : QString();
    // The description goes out as typed; only the check trims it.
    useCase_.call(lessonId, reasonText_, selectedReason_, this, [this, done = std::move(done)](const APIResponse& response) {
        // Ends the busy state for failures too, so the learner can submit again.
        setState({true, false});
        done(response.isSuccess());
    });
}

void ContactDolmetController::showDialogAfterRequestSuccess()
{
    Platform::current().dialogs->showAcknowledgement(submittedMessage, this, [](bool okay) {
        // Closed another way, the dialog leaves the form as it is.
        if (okay)
            Platform::current().navigator->pop(QVariant(true));
    });
}

void ContactDolmetController::submit()
{
    validateContactDolmetData([this](bool passed) {
        if (!passed)
            return;
        submitDetailsToServer([this](bool accepted) {
            if (accepted)
                showDialogAfterRequestSuccess();
        });
    });
}
