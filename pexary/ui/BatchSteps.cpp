#include "ui/BatchSteps.h"

#include "filters/ChannelParams.h"
#include "ui/CommandIds.h"

#include <array>

namespace {

constexpr ParamField kPoint[] = {intField("X"), intField("Y")};

using S = StepShape;
using R = StepRun;

// clang-format off
constexpr std::array kSteps = {
    BatchStep{"--open", S::File, {}, R::Command, ID_FILE_OPEN,
              "File > Open of FILE"},
    BatchStep{"--new", S::None, {}, R::Command, ID_FILE_NEW,
              "File > New"},
    BatchStep{"--select", S::Numbers, kPoint, R::SelectAt, 0,
              "selection's top-left at column X, row Y (clamped); fills zone B"},
    BatchStep{"--click", S::Numbers, kPoint, R::ClickAt, ID_SELECT,
              "select mode on, then a click at view point (X, Y), not scrolled"},
    BatchStep{"--save", S::File, {}, R::Command, ID_FILE_SAVE_AS,
              "Save As of zone C to FILE"},
    BatchStep{"--copy-b-to-c", S::None, {}, R::Command, ID_COPY_B_TO_C,
              "Copy B to C"},
    BatchStep{"--copy-c-to-b", S::None, {}, R::Command, ID_COPY_C_TO_B,
              "Copy C to B"},
    BatchStep{"--black-and-white", S::None, {}, R::Command, ID_BLACK_AND_WHITE,
              "Black and white"},
    BatchStep{"--negative", S::None, {}, R::Command, ID_NEGATIVE,
              "Negative"},
    BatchStep{"--delete-r", S::None, {}, R::Command, ID_DELETE_R_CANAL,
              "Delete R-canal"},
    BatchStep{"--delete-g", S::None, {}, R::Command, ID_DELETE_G_CANAL,
              "Delete G-canal"},
    BatchStep{"--delete-b", S::None, {}, R::Command, ID_DELETE_B_CANAL,
              "Delete B-canal"},
    BatchStep{"--gamma", S::Numbers, kGammaFields, R::Command, ID_GAMMA_CORRECTION,
              "Gamma correction with exponent G"},
    BatchStep{"--brightness", S::Numbers, kBrightnessFields, R::Command, ID_BRIGHTNESS,
              "Brightness, shifting every component by N"},
    BatchStep{"--contrast", S::Numbers, kContrastFields, R::Command, ID_CONTRAST,
              "Contrast with factor K"},
    BatchStep{"--absorption", S::OnOff, {}, R::SwitchTo, ID_ABSORPTION,
              "set the renderer's absorption switch"},
    BatchStep{"--emission", S::OnOff, {}, R::SwitchTo, ID_EMISSION,
              "set the renderer's emission switch"},
};
// clang-format on

} // namespace

std::span<const BatchStep> batchSteps() {
    return kSteps;
}

const BatchStep* findBatchStep(std::string_view option) {
    for (const BatchStep& step : kSteps)
        if (option == step.option)
            return &step;
    return nullptr;
}

std::string parameterSyntax(const BatchStep& step) {
    switch (step.shape) {
    case StepShape::None:
        return {};
    case StepShape::File:
        return "FILE";
    case StepShape::OnOff:
        return "on|off";
    case StepShape::Numbers: {
        std::string text;
        for (const ParamField& field : step.fields) {
            if (!text.empty())
                text += ',';
            text += field.name;
        }
        return text;
    }
    }
    return {};
}
