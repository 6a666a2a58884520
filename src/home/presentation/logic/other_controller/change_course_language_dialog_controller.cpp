/*
 * Carries a course language from storage through the learner's choice back to storage. init loads
 * the stored code or the placeholder, select replaces it, and onSubmit stores it and asks for
 * closing only if validateField accepts it. The use case comes in as a function, so the controller
 * does not depend on the whole set of use cases.
 */
#include "home/presentation/logic/other_controller/change_course_language_dialog_controller.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/english_speech.h"
#include "core/util/screen_voices.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/domain/usecase/use_cases.h"

ChangeCourseLanguageDialogController::ChangeCourseLanguageDialogController(ChangeCourseLanguage changeCourseLanguage,
    QObject* parent)
    : QObject(parent)
    , changeCourseLanguage_(std::move(changeCourseLanguage))
{
}

ChangeCourseLanguageDialogController::~ChangeCourseLanguageDialogController() = default;

ChangeCourseLanguageDialogController::ChangeCourseLanguage ChangeCourseLanguageDialogController::changeCourseLanguageOf(
    const UseCases& useCases)
{
    return [useCase = useCases.changeCourseLanguage](const QString& code) { useCase.call(code); };
}

void ChangeCourseLanguageDialogController::init()
{
    // With nothing stored the placeholder stays selected, which validateField refuses until select
    // brings another value.
    selectedCourseLanguage = LocalSfStorage().getCurrentCourseLanguage().value_or(placeholder);
    Log::write(selectedCourseLanguage);
}

void ChangeCourseLanguageDialogController::select(const QString& courseLanguage)
{
    Log::write(courseLanguage);
    selectedCourseLanguage = courseLanguage;
}

void ChangeCourseLanguageDialogController::announceOption(const QString& label)
{
    if (!ScreenVoices::programSays(ScreenPart::dialogs))
        return;
    // The engine is made at the first spoken option and reused for the later ones.
    if (!speech_)
        speech_ = ScreenVoices::speechFor(ScreenPart::dialogs);
    speakEnglish(*speech_, label);
}

bool ChangeCourseLanguageDialogController::validateField()
{
    if (selectedCourseLanguage != placeholder) {
        setValidationMessage(QString());
        return true;
    }
    setValidationMessage(QStringLiteral("Please select a language to continue"));
    return false;
}

void ChangeCourseLanguageDialogController::onSubmit()
{
    if (!validateField())
        return;
    // An empty function would throw when called; without one the dialog still closes with the
    // choice.
    if (changeCourseLanguage_)
        changeCourseLanguage_(selectedCourseLanguage);
    emit closeRequested(selectedCourseLanguage);
}

void ChangeCourseLanguageDialogController::setValidationMessage(const QString& message)
{
    // A second failed submit with the same text emits nothing.
    if (message == validationMessage_)
        return;
    validationMessage_ = message;
    emit validationMessageChanged(message);
}
