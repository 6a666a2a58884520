#pragma once

#include "home/presentation/logic/other_controller/edit_profile_screen_controller.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class AnnouncedField;
class DateOfBirthDropDown;
class GenderDropDown;
class QLineEdit;
class StateDropDown;
class ActionButton;

// The learner's profile: user type and e-mail shown, name, mobile, date of birth, gender and state
// editable; UPDATE sends them and a status dialog tells the outcome. Individual learners also find
// the way to the change-PIN screen here.
class EditProfileScreen final : public QWidget {
    Q_OBJECT
public:
    static inline const QString screenName = QStringLiteral("EditProfileScreen");
    static inline const QString statusDialogName = QStringLiteral("ShowProgressDialog");

    EditProfileScreen(AccountUseCases useCases, std::function<void()> onProfileUpdated, QWidget* parent = nullptr);
    ~EditProfileScreen() override;

    EditProfileScreenController& controller() const { return *controller_; }
    QLineEdit& userTypeField() const { return *userType_; }
    QLineEdit& nameField() const { return *name_; }
    QLineEdit& mobileField() const { return *mobile_; }
    QLineEdit& emailField() const { return *email_; }
    DateOfBirthDropDown& dateOfBirthField() const { return *dateOfBirth_; }
    GenderDropDown& genderField() const { return *gender_; }
    StateDropDown& stateField() const { return *state_; }
    // Null when the learner is not an individual one.
    QWidget* changePasswordButton() const { return changePassword_; }
    QWidget* updateButton() const;

private:
    void buildForm(QWidget& form);
    EditProfileAnswers answers() const;
    void openDialog(const QString& text, const EditProfileState& state);
    void watchUpdateState(const EditProfileState& state);

    // Handed on to the change-PIN screen.
    AccountUseCases useCases_;
    std::unique_ptr<EditProfileScreenController> controller_;
    EditProfileAnswers chosen_;
    QLineEdit* userType_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* mobile_ = nullptr;
    QLineEdit* email_ = nullptr;
    DateOfBirthDropDown* dateOfBirth_ = nullptr;
    GenderDropDown* gender_ = nullptr;
    StateDropDown* state_ = nullptr;
    ActionButton* update_ = nullptr;
    QWidget* changePassword_ = nullptr;
    QPointer<QWidget> statusDialog_;
};
