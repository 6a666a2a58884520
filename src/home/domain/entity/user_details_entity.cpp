/*
 * Writes a heading and the user type as two separate log calls.
 */
#include "home/domain/entity/user_details_entity.h"

#include "core/platform/log.h"

void UserDetailsEntity::printUserDetails() const
{
    Log::write(QStringLiteral("User Details are as follows :-"));
    // An empty user type still logs the label.
    Log::write(QStringLiteral("userType : ") + userType);
}
