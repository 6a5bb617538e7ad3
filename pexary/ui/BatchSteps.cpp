#include "ui/BatchSteps.h"

#include "filters/ChannelParams.h"
#include "filters/ConvolutionParams.h"
#include "filters/DitheringParams.h"
#include "filters/EdgeParams.h"
#include "ui/CommandIds.h"
#include "volume/VolumeParams.h"

#include <array>

namespace {

constexpr ParamField kPoint[] = {intField("X"), intField("Y")};

using S = StepShape;
using R = StepRun;

// clang-format off
constexpr std::array kSteps = {
    BatchStep{"--open", S::File, {}, R::Command, ID_FILE_OPEN,
              "File > Open of FILE"},
    BatchStep{"--import", S::File, {}, R::Command, ID_IMPORT_PICTURE,
              "picture A from FILE in any format read (PNG, JPEG, GIF, BMP, ...), as Open would"},
    BatchStep{"--new", S::None, {}, R::Command, ID_FILE_NEW,
              "File > New"},
    BatchStep{"--select", S::Numbers, kPoint, R::SelectAt, 0,
              "selection's top-left at column X, row Y (clamped); fills zone B"},
    BatchStep{"--click", S::Numbers, kPoint, R::ClickAt, ID_SELECT,
              "select mode on, then a click at view point (X, Y), not scrolled"},
    BatchStep{"--save", S::File, {}, R::Command, ID_FILE_SAVE_AS,
              "Save As of zone C to FILE"},
    BatchStep{"--export", S::File, {}, R::Command, ID_EXPORT_PICTURE,
              "zone C to FILE in the format its extension names (png, jpg, bmp, ...)"},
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
    BatchStep{"--blur", S::Numbers, kBlurFields, R::Command, ID_BLUR,
              "Blur with kernel N"},
    BatchStep{"--sharpness", S::None, {}, R::Command, ID_SHARPNESS,
              "Sharpness"},
    BatchStep{"--special", S::Numbers, kSpecialFields, R::Command, ID_SPECIAL,
              "Special with the 5 x 5 matrix typed row by row (value i in box 1004 + i)"},
    BatchStep{"--emboss1", S::None, {}, R::Command, ID_EMBOSS_1,
              "Emboss \u21161"},
    BatchStep{"--emboss2", S::None, {}, R::Command, ID_EMBOSS_2,
              "Emboss \u21162"},
    BatchStep{"--threshold", S::Numbers, kDitheringFields, R::Command, ID_THRESHOLD_DITHERING,
              "Threshold dithering with R, G and B levels"},
    BatchStep{"--ordered", S::Numbers, kOrderedDitheringFields, R::Command, ID_ORDERED_DITHERING,
              "Ordered dithering with R, G and B levels and a SIZE matrix"},
    BatchStep{"--floyd-steinberg", S::Numbers, kDitheringFields, R::Command, ID_FLOYD_STEINBERG,
              "Floyd-Steinberg with R, G and B levels"},
    BatchStep{"--matrix-edges", S::Numbers, kMatrixEdgesFields, R::Command, ID_MATRIX_EDGES,
              "Matrix's edges above level L (as typed and confirmed with Enter: unclamped)"},
    BatchStep{"--roberts-edges", S::Numbers, kRobertsEdgesFields, R::Command, ID_ROBERTS_EDGES,
              "Robert's edges above level L (as typed and confirmed with Enter: unclamped)"},
    BatchStep{"--sobel-edges", S::Numbers, kSobelEdgesFields, R::Command, ID_SOBEL_EDGES,
              "Sobel's edges above level L (as typed and confirmed with Enter: unclamped)"},
    BatchStep{"--watercolor", S::None, {}, R::Command, ID_WATERCOLOR,
              "Watercolor"},
    BatchStep{"--zoom", S::None, {}, R::Command, ID_ZOOM,
              "Zoom"},
    BatchStep{"--absorption", S::OnOff, {}, R::SwitchTo, ID_ABSORPTION,
              "set the renderer's absorption switch"},
    BatchStep{"--emission", S::OnOff, {}, R::SwitchTo, ID_EMISSION,
              "set the renderer's emission switch"},
    BatchStep{"--config", S::File, {}, R::Command, ID_OPEN_CONFIG_FILE,
              "Open config file of FILE (volume configuration)"},
    BatchStep{"--run", S::Numbers, kRunFields, R::Command, ID_RUN,
              "Run: render the volume over zone B with NX x NY x NZ voxels"},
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
