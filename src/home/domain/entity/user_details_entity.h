#pragma once

#include <QString>

// The details that the sign-up and profile-edit forms collect. All texts.
struct UserDetailsEntity {
    QString userType;
    QString name;
    QString mobile;
    QString email;
    QString gender;
    QString password; // the PIN: never logged
    QString dob;
    QString state;
    QString latitude;
    QString longitude;

    // "User Details are as follows :-" and one line each for the user type, name, mobile, email,
    // gender, date of birth and state. Never the PIN.
    void printUserDetails() const;
};
