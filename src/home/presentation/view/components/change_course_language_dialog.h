#pragma once

#include "home/presentation/logic/other_controller/change_course_language_dialog_controller.h"
#include "home/presentation/view/common/dialog_frame.h"

#include <memory>

class AnnouncedField;
class Navigator;
class QListWidget;

// "Course Language Option": Marathi, Hindi or English typing with Marathi instructions. "OK"
// stores the chosen code and closes with it; "CANCEL", offered only when the choice is not
// mandatory, closes with the empty text. A mandatory dialog closes in no other way.
// The options are a list whose current row is the choice: Down and Up move it, and each row the
// learner reaches is heard once, through the screen reader that reads the list's focused row or,
// without one, in the program's own voice. (A closed drop-down changes its shown value without an
// event a screen reader reads.)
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
    // The options; the current row is the chosen one (its data is the code).
    QListWidget& languages() const { return *languages_; }
    // The validation line, or null while there is no message.
    AnnouncedField* validationLine() const;

private:
    void showValidation(const QString& message);
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::unique_ptr<ChangeCourseLanguageDialogController> controller_;
    QListWidget* languages_ = nullptr;
    AnnouncedField* validation_ = nullptr;
};
