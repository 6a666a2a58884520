/*
 * Declares the two pages of the sign-up form as separate widgets. Page 1 holds on to the use cases
 * so that it can pass them to page 2, which receives the first answers as an entity in its
 * constructor. Each page owns its controller, while the field pointers belong to Qt's parent-child
 * tree. The accessors give references to live widgets, valid as long as the page exists.
 */
#pragma once

#include "home/presentation/logic/other_controller/sign_up_screen_controller.h"

#include <QWidget>

#include <memory>

class AnnouncedField;
class DateOfBirthDropDown;
class GenderDropDown;
class PinField;
class QLineEdit;
class QProgressBar;
class StateDropDown;

// Sign-up, page 1: name, mobile number, e-mail and gender; Next opens page 2 with the answers.
class SignUpScreen1 final : public QWidget {
    Q_OBJECT
public:
    static inline const QString screenName = QStringLiteral("SignUpScreen1");

    explicit SignUpScreen1(AccountUseCases useCases, QWidget* parent = nullptr);
    ~SignUpScreen1() override;

    SignUpScreenController& controller() const { return *controller_; }
    QLineEdit& nameField() const { return *name_; }
    QLineEdit& mobileField() const { return *mobile_; }
    QLineEdit& emailField() const { return *email_; }
    GenderDropDown& genderField() const { return *gender_; }

private:
    void next();

    // Must stay declared before controller_: members are initialised in this order, and the
    // constructor copies the use cases here before moving them into the controller.
    AccountUseCases useCases_;
    std::unique_ptr<SignUpScreenController> controller_;
    QLineEdit* name_;
    QLineEdit* mobile_;
    QLineEdit* email_;
    GenderDropDown* gender_;
    // Written by the dropdown's callback. Until a choice is made it holds "Select", and that word
    // is what the check receives.
    QString selectedGender_;
};

// Sign-up, page 2: username (checked with the server while typed), PIN and confirmation, date of
// birth and state; Sign Up registers the account and logs in with it.
class SignUpScreen2 final : public QWidget {
    Q_OBJECT
public:
    static inline const QString screenName = QStringLiteral("SignUpScreen2");
    static inline const QString suggestionsHeading = QStringLiteral("username exists,suggestions are");

    SignUpScreen2(UserDetailsEntity entity, AccountUseCases useCases, QWidget* parent = nullptr);
    ~SignUpScreen2() override;

    SignUpScreenController& controller() const { return *controller_; }
    QLineEdit& userNameField() const { return *userName_; }
    PinField& pinField() const { return *pin_; }
    PinField& confirmPinField() const { return *confirmPin_; }
    DateOfBirthDropDown& dateOfBirthField() const { return *dateOfBirth_; }
    StateDropDown& stateField() const { return *state_; }
    AnnouncedField& suggestionsField() const { return *suggestions_; }
    bool isProgressShown() const;

private:
    SignUpPage2Answers answers() const;
    void showSuggestions(const UserNameCheckState& state);

    // The answers of page 1, fixed when this page is built.
    UserDetailsEntity entity_;
    std::unique_ptr<SignUpScreenController> controller_;
    QLineEdit* userName_;
    PinField* pin_;
    PinField* confirmPin_;
    DateOfBirthDropDown* dateOfBirth_;
    StateDropDown* state_;
    AnnouncedField* suggestionsHeading_;
    AnnouncedField* suggestions_;
    QProgressBar* progress_;
    // These four start as "Date", "Month", "Year" and "Select" and are overwritten by the dropdown
    // callbacks, so an unanswered question reaches the controller as its starting word and not as
    // an empty string.
    QString selectedDate_;
    QString selectedMonth_;
    QString selectedYear_;
    QString selectedState_;
};
