// Writes the installed manual page and bash completion from the batch-step
// table that --help prints, so the three never disagree. Run by the build:
//   pexary_generate_pages man pexary.1
//   pexary_generate_pages bash-completion pexary.bash
// It makes no application object and needs no display.

#include "filters/ParamCheck.h"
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
std::string roff(std::string_view utf8) {
    std::string out;
    // No increment in the loop header: the ASCII branch advances by one byte, the other by the
    // length of the sequence.
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            if (byte == '\\')
                out += "\\e";
            else if (byte == '-')
                out += "\\-";
            else
                out += char(byte);
            ++i;
            continue;
        }
        // The lead byte gives the sequence length, so the text has to be valid UTF-8.
        const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3
        // and 4. Each further byte adds six bits. For C3 97, 0xC3 & 0x1F is 3, and 3 << 6 | 0x17
        // is 0xD7, written as \[u00D7].
        unsigned codePoint = byte & (0x7F >> length);
        for (int k = 1; k < length && i + std::size_t(k) < utf8.size(); ++k)
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        char escape[16];
        std::snprintf(escape, sizeof escape, "\\[u%04X]", codePoint);
        out += escape;
        i += std::size_t(length);
    }
    // A line starting with a dot or quote would be read as a request.
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out.insert(0, "\\&");
    return out;
}

void item(std::ostream& out, std::string_view head, std::string_view text) {
    // A long list of values may break after any comma.
    std::string breakable;
    // The head is escaped first and the break marks are added afterwards; the other way round,
    // roff would turn the backslash of each mark into \e.
    for (const char c : roff(head)) {
        breakable += c;
        if (c == ',')
            breakable += "\\:";
    }
    // .TP takes the next output line as the tag and what follows as its indented text, so head and
    // text must stay on separate lines in this order.
    out << ".TP\n.B " << breakable << '\n' << roff(text) << '\n';
}

// The literal passages are already roff source and go straight to the stream, so a hyphen or
// backslash added to them has to be escaped by hand. Text passed to item must be plain, or it
// would be escaped twice.
void writeManualPage(std::ostream& out) {
    out << ".TH PEXARY 1 \"\" \"Pexary " << programVersion() << "\" \"User Commands\"\n"
        << ".SH NAME\n"
           "pexary \\- three\\-zone image workbench for 24\\-bit BMP pictures\n"
           ".SH SYNOPSIS\n"
           ".B pexary\n"
           ".RB [ \\-\\-record\n"
           ".IR SCRIPT ]\n"
           ".RI [ FILE ]\n"
           ".br\n"
           ".B pexary\n"
           ".RB [ \\-\\-quiet ]\n"
           ".IR STEP ...\n"
           ".SH DESCRIPTION\n"
           "Without steps, the window opens, on\n"
           ".I FILE\n"
           "when one is given. Zone A shows the whole picture, reduced to fit\n"
           "350 \\(mu 350; in select mode a window dragged over it fills zone B with\n"
           "its pixels at full size; every filter reads zone B and writes zone C,\n"
           "which File > Save As writes as a BMP file.\n"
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
    for (const BatchStep& step : batchSteps()) {
        std::string head = step.option;
        // Empty for a step without parameters, which then gets no trailing space after its option.
        const std::string syntax = parameterSyntax(step);
        if (!syntax.empty())
            head += ' ' + syntax;
        // Nothing is put between the help and the ranges here, so any separator has to come from
        // rangesText itself.
        item(out, head, step.help + rangesText(step));
    }
    out << ".SH OPTIONS\n";
    // These three options are not taken from the step table. They are spelled out here and again
    // in writeBashCompletion, so a change has to be made in both places.
    item(out, "--quiet", "no progress lines for long renders");
    item(out, "--help", "show the steps and exit");
    item(out, "--version", "show the version and exit");
    item(out, std::string(kRecordOption.option) + ' ' + kRecordOption.parameter,
         kRecordOption.help);
    out << ".SH EXIT STATUS\n";
    // The codes are printed from the constants, so the numbers on the page follow them; the
    // descriptions are fixed text.
    item(out, std::to_string(kBatchDone), "every step ran (or --help, --version)");
    item(out, std::to_string(kBatchStepFailed),
         "a step was not available or ended in a message; the steps before it stay done, "
         "the rest do not run");
    item(out, std::to_string(kBatchUsageError),
         "a usage error (unknown option, malformed or out-of-range parameter): no step ran; "
         "also when the window is asked for and no display can be opened");
    out << ".SH EXAMPLES\n"
           "Negative of the 350 \\(mu 350 window whose top\\-left is column 100, row 50:\n"
           ".PP\n.nf\n.RS\n"
           "pexary \\-\\-open in.bmp \\-\\-select 100,50 \\-\\-negative \\-\\-save out.bmp\n"
           ".RE\n.fi\n"
           ".PP\n"
           "Gamma, then zone C back into zone B, then contrast:\n"
           ".PP\n.nf\n.RS\n"
           "pexary \\-\\-open in.bmp \\-\\-select 0,0 \\-\\-gamma 0.5 \\-\\-copy\\-c\\-to\\-b \\e\n"
           "    \\-\\-contrast 1.5 \\-\\-save out.bmp\n"
           ".RE\n.fi\n"
           ".SH SEE ALSO\n"
           ".BR corvane (1)\n";
}

// Step options are offered after any word; after a step that takes a file,
// file names; after an on/off step, on and off; after numbers, nothing.
void writeBashCompletion(std::ostream& out) {
    // `options` is a word list separated by spaces for compgen, while the other three are bash
    // case patterns whose words are joined by a bar.
    std::string options, fileSteps, switchSteps, numberSteps;
    // Puts the bar before each word except the first: adding --open and then --save gives
    // --open|--save.
    auto add = [](std::string& list, std::string_view word) {
        list += list.empty() ? "" : "|";
        list += word;
    };
    for (const BatchStep& step : batchSteps()) {
        options += std::string(step.option) + ' ';
        // A step of shape None joins no pattern, so the word after it falls through the case to
        // the general completion below.
        switch (step.shape) {
        case StepShape::None:
            break;
        case StepShape::File:
            add(fileSteps, step.option);
            break;
        case StepShape::OnOff:
            add(switchSteps, step.option);
            break;
        case StepShape::Numbers:
            add(numberSteps, step.option);
            break;
        }
    }
    // --record starts the window; its SCRIPT is a file name.
    options += "--quiet --help --version ";
    options += kRecordOption.option;
    // This also means fileSteps is not empty, so its branch below is written without a test. The
    // other two lists are tested, because a case branch with an empty pattern is a syntax error in
    // bash.
    add(fileSteps, kRecordOption.option);
    out << "# bash completion for pexary " << programVersion() << "\n"
        << "_pexary() {\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "    case $prev in\n";
    // mapfile takes one reply per line, so a file name with spaces stays whole, and compopt tells
    // readline to treat the replies as file names.
    out << "    " << fileSteps << ")\n"
        << "        compopt -o filenames\n"
           "        mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
           "        return ;;\n";
    if (!switchSteps.empty())
        out << "    " << switchSteps << ")\n"
            << "        mapfile -t COMPREPLY < <(compgen -W 'on off' -- \"$cur\")\n"
               "        return ;;\n";
    // The empty reply and the return keep the general completion from offering files or options
    // where a number belongs.
    if (!numberSteps.empty())
        out << "    " << numberSteps << ")\n"
            << "        COMPREPLY=()\n"
               "        return ;;\n";
    // Reached when the previous word matched no branch. The options stand inside single quotes in
    // the script, so no option may contain one.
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
           "complete -F _pexary pexary\n";
}

} // namespace

int main(int argc, char** argv) {
    // argv[1] is read only when the count is right. A wrong count gives an empty word, so the one
    // test below catches it along with an unknown word.
    const std::string_view what = argc == 3 ? argv[1] : "";
    if (what != "man" && what != "bash-completion") {
        std::cerr << "usage: pexary_generate_pages man|bash-completion OUTPUT\n";
        return 2;
    }
    // Opening truncates the output, so it comes after the argument check. Binary mode keeps the
    // line ends as plain newlines on every platform.
    std::ofstream out(argv[2], std::ios::binary);
    if (what == "man")
        writeManualPage(out);
    else
        writeBashCompletion(out);
    // Closing flushes what is still buffered, so a write error such as a full disk may show only
    // now. The test after it also covers a file that could not be opened.
    out.close();
    if (!out) {
        std::cerr << "pexary_generate_pages: cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
