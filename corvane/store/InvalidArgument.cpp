/*
 * Passes the exception's text on to std::invalid_argument, which keeps it.
 */
#include "store/InvalidArgument.h"

InvalidArgumentError::InvalidArgumentError(const char* what) : std::invalid_argument(what) {}
