// Rows the command table must refuse at compile time: each PROBE case is
// built on its own by the row_kinds tests, which expect the compiler to
// stop with the refusal it names. Case 0 is a proper row of each kind and
// builds.

#include "filters/ChannelParams.h"
#include "filters/EdgeParams.h"
#include "ui/CommandHandlers.h"
#include "ui/CommandTable.h"
#include "ui/ParamDialogs.h"
#include "volume/VolumeParams.h"

JobResult probeJob(Session&, const ParamValues&, JobProgress&) {
    return JobResult::cancelled();
}

#if PROBE == 1 // a filter row without its operation
constexpr CommandRow kRow = FilterRow{.id = 1, .name = "probe"};
#elif PROBE == 2 // an operation taking other than one value per declared field
constexpr CommandRow kRow =
    FilterRow{.id = 1, .name = "probe", .operation = withValues<SobelEdges>};
#elif PROBE == 3 // parameters no dialog asks for
constexpr CommandRow kRow = FilterRow{.id = 1,
                                      .name = "probe",
                                      .params = {kGammaFields, nullptr},
                                      .operation = withValues<GammaCorrection>};
#elif PROBE == 4 // an action row with a job
constexpr CommandRow kRow =
    ActionRow{.id = 1, .name = "probe", .run = onSelect, .job = {"Rendering", probeJob}};
#elif PROBE == 5 // an action row without its handler
constexpr CommandRow kRow = ActionRow{.id = 1, .name = "probe"};
#elif PROBE == 6 // a job row without its job
constexpr CommandRow kRow =
    JobRow{.id = 1, .name = "probe", .params = {kRunFields, askVoxelCounts}};
#elif PROBE == 7 // a filter row with a handler of its own
constexpr CommandRow kRow =
    FilterRow{.id = 1, .name = "probe", .operation = withValues<Negative>, .run = onSelect};
#else
constexpr CommandRow kRows[] = {
    FilterRow{.id = 1,
              .name = "probe",
              .params = {kSobelEdgesFields, askLevel<kSobelEdgesLevelParam>},
              .operation = withValues<SobelEdges>},
    JobRow{.id = 2,
           .name = "probe",
           .params = {kRunFields, askVoxelCounts},
           .job = {"Rendering", probeJob}},
    ActionRow{.id = 3, .name = "probe", .run = onSelect},
};
static_assert(kRows[0].handler == runFilterCommand && kRows[1].handler == runJobCommand &&
              kRows[2].handler == onSelect);
#endif
