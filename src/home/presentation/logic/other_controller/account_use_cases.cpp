/*
 * Copies the server access and wraps the session use case in a plain function.
 */
#include "home/presentation/logic/other_controller/account_use_cases.h"

#include "home/domain/usecase/use_cases.h"

AccountUseCases AccountUseCases::of(const UseCases& useCases)
{
    return {useCases.server, [createSession = useCases.createSession](const QJsonObject& body) { return createSession.call(body); }};
}
