#pragma once

#include "store/JobProgress.h"

// A render reports to the progress of any long job.
using RenderProgress = JobProgress;
