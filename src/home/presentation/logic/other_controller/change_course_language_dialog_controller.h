#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class SpeechEngine;

struct UseCases;

// Holds, checks and stores the course language chosen in the course-language dialog. One lives
// for one opening of the dialog.
class ChangeCourseLanguageDialogController final : public QObject {
    Q_OBJECT
public:
    // Stores a course-language code (the change-course-language use case).
    using ChangeCourseLanguage = std::function<void(const QString& courseLanguage)>;

    static inline const QString placeholder = QStringLiteral("SelectLanguage");

    explicit ChangeCourseLanguageDialogController(ChangeCourseLanguage changeCourseLanguage, QObject* parent = nullptr);
    ~ChangeCourseLanguageDialogController() override;

    // The program's own: the change-course-language use case.
    static ChangeCourseLanguage changeCourseLanguageOf(const UseCases& useCases);

    QString selectedCourseLanguage = placeholder;
    const QString& validationMessage() const { return validationMessage_; }

    // Reads the stored course language into selectedCourseLanguage.
    void init();
    void select(const QString& courseLanguage);
    // Says the option the learner has moved onto (its label), unless a screen reader runs: that
    // one reads the list's current option itself, and the learner must hear it once.
    void announceOption(const QString& label);
    // True when a language is chosen; sets the validation message either way.
    bool validateField();
    // Checks the choice, stores it and asks for the dialog to close with it.
    void onSubmit();

signals:
    void validationMessageChanged(const QString& message);
    void closeRequested(const QString& courseLanguage);

private:
    void setValidationMessage(const QString& message);

    ChangeCourseLanguage changeCourseLanguage_;
    QString validationMessage_;
    std::unique_ptr<SpeechEngine> speech_;
};
