#pragma once

#include <QString>

#include <exception>

// The message of a caught failure for the log: what() of a standard exception, else
// "unknown error".
QString describeError(const std::exception_ptr& error);
