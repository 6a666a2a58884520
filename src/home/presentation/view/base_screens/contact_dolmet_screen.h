#pragma once

#include "home/presentation/logic/other_controller/contact_dolmet_controller.h"

#include <QWidget>

#include <memory>

class AnnouncedField;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QToolButton;
class ReasonDropdown;
struct UseCases;

// A new contact request: the reason, the lesson section while the reason is about a lesson (a
// search by lesson number and the read-only lesson field that opens the picker), the description
// and "Submit". Tab visits them in that order; Enter on the lesson field opens the picker; Escape
// leaves the form without a result. After a confirmed send the form closes with the result true.
class ContactDolmetScreen final : public QWidget {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Contact Dolmet Screen");
    static inline const QString noLessonsText = QStringLiteral("No lessons found");

    explicit ContactDolmetScreen(const UseCases& useCases, QWidget* parent = nullptr);
    ~ContactDolmetScreen() override;

    ContactDolmetController& controller() const { return *controller_; }
    ReasonDropdown& reasonDropdown() const { return *reason_; }
    QLineEdit& searchField() const { return *search_; }
    QLineEdit& lessonField() const { return *lessonField_; }
    AnnouncedField& noLessonsField() const { return *noLessons_; }
    QPlainTextEdit& descriptionField() const { return *description_; }
    QWidget& submitButton() const { return *submit_; }
    QProgressBar& progress() const { return *progress_; }
    // Whether the lesson section is part of the form now.
    bool showsLessonSection() const { return lessonSectionShown_; }
    // Opens the picker on the lesson in the field (or the first lesson).
    void openLessonPicker();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void focusField(FormFields field);

    std::unique_ptr<ContactDolmetController> controller_;
    ReasonDropdown* reason_;
    QWidget* lessonSection_;
    QLineEdit* search_;
    QWidget* lessonRow_;
    QLineEdit* lessonField_;
    QToolButton* lessonArrow_;
    AnnouncedField* noLessons_;
    QPlainTextEdit* description_;
    QWidget* submit_;
    QProgressBar* progress_;
    bool lessonSectionShown_ = false;
    bool noLessonsShown_ = false;
};
