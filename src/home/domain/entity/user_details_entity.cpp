#include "home/domain/entity/user_details_entity.h"

#include "core/platform/log.h"

void UserDetailsEntity::printUserDetails() const
{
    Log::write(QStringLiteral("User Details are as follows :-"));
    Log::write(QStringLiteral("userType : ") + userType);
    Log::write(QStringLiteral("name : ") + name);
    Log::write(QStringLiteral("mobile : ") + mobile);
    Log::write(QStringLiteral("email : ") + email);
    Log::write(QStringLiteral("gender : ") + gender);
    Log::write(QStringLiteral("dob : ") + dob);
    Log::write(QStringLiteral("state : ") + state);
}
