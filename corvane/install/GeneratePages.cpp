// Writes the installed manual page and bash completion from the batch-step
// table that --help prints, so the three never disagree. Run by the build:
//   corvane_generate_pages man corvane.1
//   corvane_generate_pages bash-completion corvane.bash
// It makes no application object and needs no display.

#include "ui/BatchRunner.h"
#include "ui/BatchSteps.h"
#include "ui/version.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

namespace {

// Text for roff: backslashes and hyphens escaped, characters beyond ASCII as
// \[uXXXX], so the page renders the same whatever the reader's encoding.
std::string Roff(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            if (byte == '\\') {
                out += "\\e";
            } else if (byte == '-') {
                out += "\\-";
            } else {
                out += char(byte);
            }
            ++i;
            continue;
        }
        const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        unsigned codePoint = byte & (0x7F >> length);
        for (int k = 1; k < length && i + std::size_t(k) < utf8.size(); ++k) {
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        char escape[16];
        std::snprintf(escape, sizeof escape, "\\[u%04X]", codePoint);
        out += escape;
        i += std::size_t(length);
    }
    // A line starting with a dot or quote would be read as a request.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) {
        out.insert(0, "\\&");
    }
    return out;
}

void Item(std::ostream& out, std::string_view head, std::string_view text) {
    // A long list of values may break after any comma.
    std::string breakable;
    for (const char c : Roff(head)) {
        breakable += c;
        if (c == ',') {
            breakable += "\\:";
        }
    }
    out << ".TP\n.B " << breakable << '\n' << Roff(text) << '\n';
}

void WriteManualPage(std::ostream& out) {
    out << ".TH CORVANE 1 \"\" \"Corvane " << programVersion() << "\" \"User Commands\"\n"
        << ".SH NAME\n"
           "corvane \\- three\\-zone image workbench for 24\\-bit BMP pictures\n"
           ".SH SYNOPSIS\n"
           ".B corvane\n"
           ".RB [ \\-\\-record\n"
           ".IR SCRIPT ]\n"
           ".RI [ FILE ]\n"
           ".br\n"
           ".B corvane\n"
           ".RB [ \\-\\-quiet ]\n"
           ".IR STEP ...\n"
           ".SH DESCRIPTION\n"
           "Without steps, the window opens, on\n"
           ".I FILE\n"
           "when one is given. Zone A shows the whole picture, reduced to fit\n"
           "350 \\(mu 350; in select mode a window dragged over it fills zone B with\n"
           "its pixels at full size; every filter of the Edit menu reads zone B and\n"
           "writes zone C, which File > Save Image writes as a BMP file. A volume\n"
           "configuration (a point\\-charge field with its transfer functions) can be\n"
           "rendered over zone B.\n"
           ".PP\n"
           "With steps (any argument starting with\n"
           ".BR \\-\\- ),\n"
           "the program runs without a window and without a display: it carries\n"
           "out the steps in the order given on one document, exactly as the same\n"
           "menu commands would, then exits. Parameters are comma\\-separated numbers\n"
           "without spaces, checked with the dialogs' own ranges and messages;\n"
           "X is a column, Y a row. Messages the window would show in a box are\n"
           "printed to standard error.\n"
           ".SH STEPS\n";
    for (const BatchStep& step : BatchStepTable()) {
        std::string head = step.option;
        const std::string parameter = BatchParameterText(step);
        if (!parameter.empty()) {
            head += ' ' + parameter;
        }
        std::string text = step.help;
        const std::string range = BatchRangeText(step);
        if (!range.empty()) {
            text += ' ' + range;
        }
        Item(out, head, text);
    }
    out << ".SH OPTIONS\n";
    Item(out, "--help", "the list of steps");
    Item(out, "--version", "the program's version");
    Item(out, "--quiet",
         "no progress line on standard error, which a long render shows there when it is a "
         "terminal");
    Item(out, std::string(kRecordOption.option) + ' ' + kRecordOption.parameter,
         kRecordOption.help);
    out << ".SH EXIT STATUS\n";
    Item(out, std::to_string(kBatchSuccess), "every step ran (or --help, --version)");
    Item(out, std::to_string(kBatchStopped),
         "a step was not available or ended in a message; the steps before it stay done, "
         "the rest do not run");
    Item(out, std::to_string(kBatchUsage),
         "a usage error (unknown option, malformed or out-of-range parameter): no step ran; "
         "also when the window is asked for and no display can be opened");
    out << ".SH EXAMPLES\n"
           "Negative of the 350 \\(mu 350 window whose top\\-left is column 100, row 50:\n"
           ".PP\n.nf\n.RS\n"
           "corvane \\-\\-open in.bmp \\-\\-select 100,50 \\-\\-invert \\-\\-save out.bmp\n"
           ".RE\n.fi\n"
           ".PP\n"
           "A volume rendered over the top\\-left window:\n"
           ".PP\n.nf\n.RS\n"
           "corvane \\-\\-open in.bmp \\-\\-select 0,0 \\-\\-config ring.cfg \\e\n"
           "    \\-\\-absorption off \\-\\-render 350,350,350 \\-\\-save out.bmp\n"
           ".RE\n.fi\n"
           ".SH SEE ALSO\n"
           ".BR pexary (1)\n";
}

// Step options are offered after any word; after a step that takes a file,
// file names; after an on/off step, on and off; after numbers, nothing.
void WriteBashCompletion(std::ostream& out) {
    std::string options, fileSteps, switchSteps, numberSteps;
    auto add = [](std::string& list, std::string_view word) {
        list += list.empty() ? "" : "|";
        list += word;
    };
    for (const BatchStep& step : BatchStepTable()) {
        options += std::string(step.option) + ' ';
        switch (step.shape) {
        case BatchShape::None:
            break;
        case BatchShape::File:
            add(fileSteps, step.option);
            break;
        case BatchShape::Switch:
            add(switchSteps, step.option);
            break;
        case BatchShape::Integers:
            add(numberSteps, step.option);
            break;
        }
    }
    // --record starts the window; its SCRIPT is a file name.
    options += "--quiet --help --version ";
    options += kRecordOption.option;
    add(fileSteps, kRecordOption.option);
    out << "# bash completion for corvane " << programVersion() << "\n"
        << "_corvane() {\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "    case $prev in\n";
    out << "    " << fileSteps << ")\n"
        << "        compopt -o filenames\n"
           "        mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
           "        return ;;\n";
    if (!switchSteps.empty()) {
        out << "    " << switchSteps << ")\n"
            << "        mapfile -t COMPREPLY < <(compgen -W 'on off' -- \"$cur\")\n"
               "        return ;;\n";
    }
    if (!numberSteps.empty()) {
        out << "    " << numberSteps << ")\n"
            << "        COMPREPLY=()\n"
               "        return ;;\n";
    }
    out << "    esac\n"
           "    if [[ $cur == -* ]]; then\n"
           "        mapfile -t COMPREPLY < <(compgen -W '"
        << options
        << "' -- \"$cur\")\n"
           "    else\n"
           "        compopt -o filenames\n"
           "        mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
           "    fi\n"
           "}\n"
           "complete -F _corvane corvane\n";
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view what = argc == 3 ? argv[1] : "";
    if (what != "man" && what != "bash-completion") {
        std::cerr << "usage: corvane_generate_pages man|bash-completion OUTPUT\n";
        return 2;
    }
    std::ofstream out(argv[2], std::ios::binary);
    if (what == "man") {
        WriteManualPage(out);
    } else {
        WriteBashCompletion(out);
    }
    out.close();
    if (!out) {
        std::cerr << "corvane_generate_pages: cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
