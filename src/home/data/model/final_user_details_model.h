#pragma once

#include "home/domain/entity/final_user_details_entity.h"

#include <QJsonObject>

// The server's user record: `data`.`user` of the sign-up and profile-edit answers, and the stored
// copy under "user_object".
struct FinalUserDetailsModel : FinalUserDetailsEntity {
    // Throws json::ParseError.
    static FinalUserDetailsModel fromJson(const QJsonObject& json);
};

struct EditProfileAPIResultModel : EditProfileAPIResultEntity {
};
