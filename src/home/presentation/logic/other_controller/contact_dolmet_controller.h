#pragma once

#include "core/platform/scheduler.h"
#include "core/platform/speech_engine.h"
#include "core/util/constant.h"
#include "core/util/enum_values.h"
#include "core/util/screen_voices.h"
#include "home/domain/usecase/server_usecases.h"
#include "home/presentation/view_state/record_list_view_state.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The new contact request: a reason, a lesson of the course when the reason is about a lesson, and
// a description, checked by FormValidator and sent through the use case. The lesson field and the
// lesson picker are kept from the screen reader and spoken here, with the form's own speech.
//
// A lesson is chosen by typing its number or in the picker. A search that matches no lesson, or an
// emptied search, leaves no lesson chosen, so the check asks for one instead of filing the request
// against a lesson the learner did not name.
class ContactDolmetController final : public QObject {
    Q_OBJECT
public:
    static constexpr int pickerHighlightDelayMs = 100;
    static constexpr int lessonFieldFocusDelayMs = 200;
    static inline const QString submittedMessage = QStringLiteral("Request Submitted Successfully");
    static inline const QString busyLog = QStringLiteral("Already busy in submitting data on server");
    static inline const QString selectedLessonPrefix = QStringLiteral("Selected Lesson ");
    static inline const QString selectLessonPrompt = QStringLiteral("Select Lesson,tap to activate");

    explicit ContactDolmetController(ContactDolmetUsercase useCase, QObject* parent = nullptr);
    // Stops the form's speech.
    ~ContactDolmetController() override;

    const QString& selectedReason() const { return selectedReason_; }
    // Whether the chosen reason asks for a lesson (the lesson section shows only then).
    bool isLessonRelated() const;
    const std::optional<LessonTableData>& selectedLesson() const { return selectedLesson_; }
    const QList<LessonTableData>& filteredLessons() const { return filteredLessons_; }
    // Every lesson of the course, as the picker lists them.
    const QList<LessonTableData>& courseLessons() const { return courseLessons_; }
    // The text of the search field and of the read-only lesson field.
    const QString& lessonSearchText() const { return lessonSearchText_; }
    const QString& selectedLessonText() const { return selectedLessonText_; }
    const QString& reasonText() const { return reasonText_; }
    const ContactDolmetState& state() const { return state_; }
    int highlightedIndex() const { return highlightedIndex_; }

    void setSelectedReason(const QString& reason);
    // The description as the learner typed it.
    void setReasonText(const QString& text);

    // The course's lessons and the speech; called by the constructor.
    void init();
    void initializeTts();

    // A change of the search field made by the learner.
    void filterList(const QString& text);

    // The picker: the row framed when it opens (that of the lesson in the field, else the first),
    // framed pickerHighlightDelayMs after openPicker.
    int pickerStartIndex() const;
    void openPicker(int startIndex);
    // A row got the focus: it is framed and spoken ("12Basics").
    void onPickerRowFocused(int index);
    // A row chosen: the lesson goes into the field, which gets the focus lessonFieldFocusDelayMs later.
    void setSelectedLesson(const LessonTableData& lesson);
    // The lesson field got the focus: it says what it holds.
    void onLessonFieldFocused();

    // The check of every field; the failing field is asked for the focus once its alert has closed.
    void validateContactDolmetData(std::function<void(bool passed)> done);
    // Sends the request; done(true) when the server accepted it. A second call while one is under
    // way is refused.
    void submitDetailsToServer(std::function<void(bool accepted)> done);
    void showDialogAfterRequestSuccess();
    // "Submit": the check, the request, the confirmation. A refusal or a failure shows nothing.
    void submit();

signals:
    void stateChanged(const ContactDolmetState& state);
    // The reason, the lessons, the search text or the lesson field changed.
    void lessonsChanged();
    void highlightedIndexChanged(int index);
    void focusRequested(FormFields field);

private:
    void setState(ContactDolmetState state);
    // The field and the picker share the form's voice.
    void speak(const QString& text, ScreenPart part);

    ContactDolmetUsercase useCase_;
    std::unique_ptr<SpeechEngine> tts_;
    QString selectedReason_;
    std::optional<LessonTableData> selectedLesson_;
    QList<LessonTableData> courseLessons_;
    QList<LessonTableData> filteredLessons_;
    QString lessonSearchText_;
    QString selectedLessonText_;
    QString reasonText_;
    ContactDolmetState state_;
    int highlightedIndex_ = 0;
    int pendingHighlight_ = 0;
    std::unique_ptr<Timer> highlightTimer_;
    std::unique_ptr<Timer> lessonFieldFocusTimer_;
};
