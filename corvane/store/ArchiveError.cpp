#include "store/ArchiveError.h"

ArchiveError::ArchiveError(Cause cause, const char* what)
    : std::runtime_error(what), m_cause(cause) {}
