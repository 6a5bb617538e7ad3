/*
 * Collects a command's parameters through the host's own fillParams, checks their number and keeps
 * them in `outcome`, and runs jobs in place for a host that overrides nothing.
 */
#include "ui/CommandHost.h"

#include "ui/CommandTable.h"

#include <stdexcept>

std::optional<ParamValues> CommandHost::askParams(const CommandRow& row) {
    if (row.params.empty())
        throw std::logic_error(std::string("\"") + row.name + "\" has no parameters to ask for");
    std::optional<ParamValues> values = fillParams(row, defaultValues(row.params));
    if (!values)
        outcome.changedNothing = true;
    // A Cancel skips this check; a wrong count throws before `outcome.values` is set.
    if (values && values->size() != row.params.size())
        throw std::logic_error(std::string("\"") + row.name + "\" got " +
                               std::to_string(values->size()) + " values for " +
                               std::to_string(row.params.size()) + " parameters");
    if (values)
        outcome.values = *values;
    return values;
}

void CommandHost::runWithProgress(std::string_view, const Job& job) {
    JobProgress progress;
    job(progress);
}
