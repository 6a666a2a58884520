#pragma once

#include "home/presentation/logic/other_controller/change_course_language_dialog_controller.h"
#include "home/presentation/view/common/dialog_frame.h"

#include <memory>

class AnnouncedField;
class Navigator;
class QComboBox;

// "Course Language Option": Marathi, Hindi or English typing with Marathi instructions. "OK"
// stores the chosen code and closes with it; "CANCEL", offered only when the choice is not
// mandatory, closes with the empty text. A mandatory dialog closes in no other way.
class ChangeCourseLanguageDialog final : public DialogFrame {
    Q_OBJECT
public:
    ChangeCourseLanguageDialog(bool isMandatory, std::unique_ptr<ChangeCourseLanguageDialogController> controller,
        QWidget* parent = nullptr);
    ~ChangeCourseLanguageDialog() override;

    // Shows the dialog with a new controller; onResult hears the stored code, or the empty text.
    static void open(Navigator& navigator, bool isMandatory, const QObject* context,
        std::function<void(const QString& courseLanguage)> onResult,
        ChangeCourseLanguageDialogController::ChangeCourseLanguage changeCourseLanguage);

    ChangeCourseLanguageDialogController& controller() const { return *controller_; }
    QComboBox& languages() const { return *languages_; }
    // The validation line, or null while there is no message.
    AnnouncedField* validationLine() const;

private:
    void showValidation(const QString& message);

    std::unique_ptr<ChangeCourseLanguageDialogController> controller_;
    QComboBox* languages_ = nullptr;
    AnnouncedField* validation_ = nullptr;
};
