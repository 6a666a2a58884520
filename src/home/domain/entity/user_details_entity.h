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

    // "User Details are as follows :-" and the user type. The learner's name, contact details,
    // gender, date of birth and state stay out of the log (a desktop session keeps it in its
    // journal), and so does the PIN: the server's user id names the learner where one is needed.
    void printUserDetails() const;
};
