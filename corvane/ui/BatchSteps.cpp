#include "ui/BatchSteps.h"

#include "ui/CommandIds.h"
#include "ui/CorvaneSession.h"
#include "ui/PictureFiles.h"

#include <array>
#include <charconv>
#include <string>

namespace {

// --- actions of the steps that are more than one command --------------------

// The window's top-left corner at column X, row Y, clamped as a mouse
// selection is.
CommandResult SelectAt(BatchStepContext& c) {
    CorvaneSession& session = c.command.session;
    const int column = c.arguments.values[0];
    const int row = c.arguments.values[1];
    return RunGuarded([&] { session.PlaceSelection(row, column); }) ? CommandResult::Done
                                                                    : CommandResult::Failed;
}

// Select mode on (the command toggles, so only when it is off), then a press
// and a release at view point (X, Y) with the view not scrolled.
CommandResult ClickAt(BatchStepContext& c) {
    CorvaneSession& session = c.command.session;
    if (!session.m_selectMode) {
        const CommandResult result = ExecuteCommand(c.step.commandId, c.command);
        if (result != CommandResult::Done) {
            return result;
        }
    }
    const ViewPoint point{c.arguments.values[0], c.arguments.values[1]};
    const bool finished = RunGuarded([&] {
        session.OnLButtonDown(point);
        session.OnLButtonUp();
    });
    return finished ? CommandResult::Done : CommandResult::Failed;
}

// A switch command toggles; it runs only when its check mark differs from the
// state asked for. A disabled switch is refused either way.
CommandResult SetSwitch(BatchStepContext& c) {
    const CommandRow* row = FindCommand(c.step.commandId);
    if (!row || !IsCommandEnabled(*row, c.command.session)) {
        return CommandResult::NotAvailable;
    }
    if (IsCommandChecked(*row, c.command.session) == c.arguments.on) {
        return CommandResult::Done;
    }
    return ExecuteCommand(*row, c.command);
}

// A picture in any format the toolkit reads, into the document as Open puts
// a BMP there; zone C written in the format of the file's extension. A
// refusal is a message, which stops the run.
CommandResult ImportStep(BatchStepContext& c) {
    ImportPicture(c.command.session, c.arguments.file);
    return CommandResult::Done;
}

CommandResult ExportStep(BatchStepContext& c) {
    ExportPicture(c.command.session, c.arguments.file);
    return CommandResult::Done;
}

constexpr std::array kPoint{IntParam{"X"}, IntParam{"Y"}};

using S = BatchShape;

const std::array kSteps{
    // clang-format off
    BatchStep{"--open", S::File, {}, cmd::kFileOpen, nullptr,
              "File > Open of FILE"},
    BatchStep{"--import", S::File, {}, 0, ImportStep,
              "put the picture of FILE, in any format read (PNG, JPEG, GIF, BMP, ...), into "
              "zone A as File > Open would"},
    BatchStep{"--new", S::None, {}, cmd::kFileNew, nullptr,
              "File > New"},
    BatchStep{"--select", S::Integers, kPoint, 0, SelectAt,
              "put the selection window's top-left corner at column X, row Y of the "
              "picture, clamped as a mouse selection is, and fill zone B from it"},
    BatchStep{"--click", S::Integers, kPoint, cmd::kSelect, ClickAt,
              "select mode on, then a left-button press and release at view point (X, Y), "
              "view not scrolled; a point outside zone A is ignored"},
    BatchStep{"--save", S::File, {}, cmd::kSaveImage, nullptr,
              "File > Save Image of zone C to FILE"},
    BatchStep{"--export", S::File, {}, 0, ExportStep,
              "write zone C to FILE in the format its extension names (png, jpg, bmp, ...)"},
    BatchStep{"--desaturate", S::None, {}, cmd::kDesaturate, nullptr,
              "Edit > Desaturate: zone B, grey, into zone C"},
    BatchStep{"--invert", S::None, {}, cmd::kInvert, nullptr,
              "Edit > Invert: zone B, inverted, into zone C"},
    BatchStep{"--ordered-dithering", S::None, {}, cmd::kOrderedDithering, nullptr,
              "Edit > Ordered Dithering: zone B, each channel 0 or 255, into zone C"},
    BatchStep{"--floyd-steinberg", S::Integers, {}, cmd::kFloydSteinberg, nullptr,
              "Edit > Floyd-Steinberg Dithering with R, G and B levels per channel"},
    BatchStep{"--double", S::None, {}, cmd::kDouble, nullptr,
              "Edit > Double: zone B at twice its size, its centre at most 350 x 350, "
              "into zone C"},
    BatchStep{"--roberts", S::Integers, {}, cmd::kRoberts, nullptr,
              "Edit > Find Edges (Roberts) with threshold T"},
    BatchStep{"--sobel", S::Integers, {}, cmd::kSobel, nullptr,
              "Edit > Find Edges (Sobel) with threshold T"},
    BatchStep{"--blur", S::None, {}, cmd::kBlur, nullptr,
              "Edit > Blur: zone B, blurred, into zone C"},
    BatchStep{"--sharpen", S::None, {}, cmd::kSharpen, nullptr,
              "Edit > Sharpen: zone B, sharpened, into zone C"},
    BatchStep{"--emboss", S::None, {}, cmd::kEmboss, nullptr,
              "Edit > Emboss: zone B, grey and embossed, into zone C"},
    BatchStep{"--watercolor", S::None, {}, cmd::kWatercolor, nullptr,
              "Edit > Watercolor: zone B, median-smoothed and sharpened, into zone C"},
    BatchStep{"--copy-right", S::None, {}, cmd::kCopyRight, nullptr,
              "Edit > Copy Right: zone B into zone C"},
    BatchStep{"--copy-left", S::None, {}, cmd::kCopyLeft, nullptr,
              "Edit > Copy Left: zone C into zone B"},
    BatchStep{"--absorption", S::Switch, {}, cmd::kEnableAbsorption, SetSwitch,
              "set Edit > Enable Absorbtion (needs a loaded configuration)"},
    BatchStep{"--emission", S::Switch, {}, cmd::kEnableEmission, SetSwitch,
              "set Edit > Enable Emission (needs a loaded configuration)"},
    BatchStep{"--config", S::File, {}, cmd::kOpenConfiguration, nullptr,
              "Edit > Open Configuration of FILE: the volume's transfer functions and charges"},
    BatchStep{"--render", S::Integers, {}, cmd::kRenderVolume, nullptr,
              "Edit > Render Volume with X, Y and Z layers, which become the remembered "
              "layer counts; zone B, seen through the volume, into zone C"},
    // clang-format on
};

// An optional minus and decimal digits, nothing else; a value that does not
// fit 32 bits is no integer either. Stricter than an edit box: a script's
// stray blank or sign is more likely a mistake than a choice.
std::optional<int> ParseInteger(std::string_view text) {
    int value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (text.empty() || error != std::errc() || end != last) {
        return std::nullopt;
    }
    return value;
}

// A field of a step whose numbers a dialog asks for, checked as that dialog
// checks its edit box, in the same stricter syntax as ParseInteger: not an
// integer gives the dialog's "Enter an integer.", and a number beyond 32 bits
// saturates, so that the range check refuses it with the range message.
std::optional<std::string> CheckDialogField(std::string_view text, const IntParam& param,
                                            int& value) {
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::string(kEnterIntegerText);
    }
    return CheckIntText(text, param, value);
}

} // namespace

ParamList BatchStepParams(const BatchStep& step) {
    if (!step.integers.empty()) {
        return step.integers;
    }
    const CommandRow* row = FindCommand(step.commandId);
    return row ? row->params : ParamList{};
}

std::span<const BatchStep> BatchStepTable() {
    return kSteps;
}

const BatchStep* FindBatchStep(std::string_view option) {
    for (const BatchStep& step : kSteps) {
        if (option == step.option) {
            return &step;
        }
    }
    return nullptr;
}

std::string BatchParameterText(const BatchStep& step) {
    switch (step.shape) {
    case BatchShape::None:
        return {};
    case BatchShape::File:
        return "FILE";
    case BatchShape::Switch:
        return "on|off";
    case BatchShape::Integers:
        break;
    }
    std::string text;
    for (const IntParam& value : BatchStepParams(step)) {
        if (!text.empty()) {
            text += ',';
        }
        text += value.name;
    }
    return text;
}

std::string BatchRangeText(const BatchStep& step) {
    const ParamList params = BatchStepParams(step);
    if (step.shape != BatchShape::Integers || params.empty()) {
        return {};
    }
    auto range = [](const IntParam& v) {
        return std::to_string(v.min) + ".." + std::to_string(v.max);
    };
    const IntParam& first = params.front();
    bool allSame = first.IsRanged();
    bool anyRanged = false;
    for (const IntParam& value : params) {
        anyRanged = anyRanged || value.IsRanged();
        allSame = allSame && value.min == first.min && value.max == first.max;
    }
    if (!anyRanged) {
        return {};
    }
    std::string text = "(";
    if (allSame) {
        text += range(first);
        text += params.size() > 1 ? " each" : "";
    } else {
        for (const IntParam& value : params) {
            if (value.IsRanged()) {
                text += text.size() > 1 ? ", " : "";
                text += value.name;
                text += ": ";
                text += range(value);
            }
        }
    }
    return text + ")";
}

std::optional<std::string> ParseBatchParameter(const BatchStep& step, std::string_view text,
                                               BatchArguments& arguments) {
    switch (step.shape) {
    case BatchShape::None:
        return std::nullopt;
    case BatchShape::File:
        if (text.empty()) {
            return "expected a file name";
        }
        arguments.file = std::string(text);
        return std::nullopt;
    case BatchShape::Switch:
        if (text == "on" || text == "off") {
            arguments.on = text == "on";
            return std::nullopt;
        }
        return "expected on or off";
    case BatchShape::Integers:
        break;
    }
    const std::string malformed =
        "expected " + BatchParameterText(step) + ": integers separated by commas, without spaces";
    std::vector<int> values;
    std::size_t start = 0;
    for (const IntParam& declared : BatchStepParams(step)) {
        if (start > text.size()) {
            return malformed;
        }
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
        const std::string_view field = text.substr(start, end - start);
        int value = 0;
        if (step.integers.empty()) {
            // The dialog checks each value as it reads it, in order, and
            // stops at the first one it refuses.
            if (auto refusal = CheckDialogField(field, declared, value)) {
                return refusal;
            }
        } else {
            const std::optional<int> parsed = ParseInteger(field);
            if (!parsed) {
                return malformed;
            }
            if (*parsed < declared.min || *parsed > declared.max) {
                return EnterIntegerBetweenText(declared);
            }
            value = *parsed;
        }
        values.push_back(value);
        start = end + 1;
    }
    if (start <= text.size()) {
        return malformed; // more values than declared
    }
    arguments.values = std::move(values);
    return std::nullopt;
}
