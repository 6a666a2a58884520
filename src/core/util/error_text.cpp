/*
 * Rethrows the held exception so the catch clauses can sort it by type.
 */
#include "core/util/error_text.h"

QString describeError(const std::exception_ptr& error)
{
    try {
        // Precondition: error is non-null; rethrowing a null exception_ptr is undefined.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
