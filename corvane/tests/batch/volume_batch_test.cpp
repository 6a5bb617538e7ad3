// The volume steps of a run without a window: --config, --absorption,
// --emission and --render, against the same steps on the document itself,
// and the progress line a long render shows when standard error is a
// terminal.

#include "../core/bmp_bytes.h"
#include "../core/raster_of.h"
#include "ProgramRun.h"

#include "store/CCorvaneDoc.h"
#include "store/MemoryByteStream.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Status stays -1 when no terminal, process or exit status could be had, a value no program
// returns, so expectations on the exit status fail then. A program killed by a signal reports 128
// plus the signal number.
struct RunResult {
    int status = -1;
    std::string err;
};

// Reads in binary so that two pictures can be compared byte for byte. A file that cannot be opened
// comes back as an empty string, not as an error.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Three tables, each led by its own row count: three pairs, three rows of four numbers, two rows
// of four. SetUp writes smaller files of the same layout.
const char* const kConfig = "3\n0 0\n60 1.5\n100 3\n"
                            "3\n0 0 0 255\n50 255 0 0\n100 255 255 0\n"
                            "2\n0.3 0.4 0.5 1\n0.7 0.6 0.4 -0.5\n";

class VolumeBatch : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so the name must be a writable string and m_dir
        // can be taken from it only afterwards.
        std::string pattern = (fs::temp_directory_path() / "corvane-volume-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        // The casts wrap modulo 256: at row 89, column 119 red is 2 * 89 + 119 = 297, stored as
        // 41.
        const Raster picture = RasterOf(120, 90, [](int row, int column) {
            return CorvaneColor{static_cast<std::uint8_t>(2 * row + column),
                                static_cast<std::uint8_t>(3 * column), 200};
        });
        const auto bytes = WrittenBmpOf(picture);
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a program is started on it. The configurations below rely on the same.
        std::ofstream(Path("in.bmp"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        std::ofstream(Path("volume.cfg")) << kConfig;
        // Two empty tables and a single row in the third.
        std::ofstream(Path("single.cfg")) << "0\n0\n1\n0.5 0.5 0.5 1\n";
        // The third count promises two rows but only one follows, which makes the file end too
        // early.
        std::ofstream(Path("broken.cfg")) << "0\n0\n2\n0.5 0.5 0.5 1\n";
    }
    void TearDown() override {
        // With an error code remove_all reports failure without throwing, so a leftover folder
        // does not fail a test.
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    // Runs the program without a display; "@name" is a file of the temporary
    // folder. Standard error goes to a file, or to a terminal of its own.
    // addressSpace: a limit on the program's memory in bytes, 0 for none.
    RunResult Corvane(const std::string& line, bool terminal = false,
                      rlim_t addressSpace = 0) const {
        std::vector<std::string> arguments{CORVANE_EXECUTABLE};
        std::istringstream words(line);
        // Words are split at white space, so no argument can contain a blank. "@in.bmp" becomes
        // the full path of in.bmp in the temporary folder.
        for (std::string word; words >> word;) {
            arguments.push_back(word.starts_with('@') ? Path(word.substr(1)) : word);
        }
        // Arguments, environment and the error path are all built before the fork, which leaves
        // only system calls for the child to make.
        std::vector<char*> argv = programrun::Argv(arguments);
        std::vector<char*> env = programrun::EnvironmentWithoutDisplay();

        int master = -1;
        int slave = -1;
        if (terminal && openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
            ADD_FAILURE() << "no terminal to be had";
            return {};
        }
        const fs::path errPath = m_dir / "stderr.txt";
        const pid_t pid = fork();
        if (pid == 0) {
            const int out = open("/dev/null", O_WRONLY);
            const int err =
                terminal ? slave : open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            // Every failure in the child ends with 127, apart from the 0, 1 and 2 the tests
            // expect. _exit skips the exit handlers and stream buffers copied from the test
            // process.
            if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
                _exit(127);
            }
            // The limit is set in the child, so the test process keeps its own, and it stays in
            // force across execve.
            const rlimit limit{addressSpace, addressSpace};
            if (addressSpace != 0 && setrlimit(RLIMIT_AS, &limit) != 0) {
                _exit(127);
            }
            // execve returns only when it fails, so the line after it is reached only if the
            // program could not be started.
            execve(argv[0], argv.data(), env.data());
            _exit(127);
        }
        RunResult run;
        if (terminal) {
            // While the parent kept its copy of the slave open, the reads below would not end
            // after the program exits.
            close(slave);
            char buffer[256];
            // The terminal is drained before waitpid: its buffer is small, and a program blocked
            // on writing to it would never exit. Once the last slave descriptor is closed, read
            // gives 0 or an error, and either ends the loop.
            for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) {
                run.err.append(buffer, static_cast<std::size_t>(n));
            }
            close(master);
        }
        int status = 0;
        // After a failed fork pid is -1, which waitpid would take as "any child"; the check keeps
        // the status at -1 instead. An abort, signal 6, gives 134.
        if (pid > 0 && waitpid(pid, &status, 0) == pid) {
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (!terminal) {
            // Read only after the wait, when the program has written all it is going to.
            run.err = ReadText(errPath);
        }
        return run;
    }

    // The same render on the document itself, saved as the program saves.
    std::string CoreRender(int nx, int ny, int nz, bool absorption, bool emission) const {
        CCorvaneDoc doc;
        const std::string bytes = ReadText(Path("in.bmp"));
        MemoryByteStream in(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        EXPECT_TRUE(doc.LoadImage(in));
        doc.ExtractSelection(0, 0);
        EXPECT_TRUE(doc.OpenConfiguration(Path("volume.cfg")));
        // Set after the configuration is opened, the order the command lines use as well:
        // --absorption without a loaded configuration is refused.
        doc.m_absorptionEnabled = absorption;
        doc.m_emissionEnabled = emission;
        EXPECT_TRUE(doc.RenderVolume(nx, ny, nz));
        EXPECT_TRUE(doc.SaveImage(Path("expected.bmp")));
        return ReadText(Path("expected.bmp"));
    }

    fs::path m_dir;
};

} // namespace

TEST_F(VolumeBatch, RendersAsTheDocumentDoes) {
    struct Case {
        const char* switches;
        bool absorption, emission;
    };
    // The first case names no switch and expects both effects on, which pins the defaults.
    const Case cases[] = {
        {"", true, true},
        {"--absorption off", false, true},
        {"--emission off --absorption on", true, false},
        {"--emission off --absorption off", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches);
        const RunResult run =
            Corvane(std::string("--open @in.bmp --select 0,0 --config @volume.cfg ") + c.switches +
                    " --render 30,20,40 --save @out.bmp");
        EXPECT_EQ(run.status, 0) << run.err;
        // Standard error is a file here, so even a successful render must leave it empty, without
        // a progress line.
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(ReadText(Path("out.bmp")), CoreRender(30, 20, 40, c.absorption, c.emission));
    }
}

TEST_F(VolumeBatch, RefusalsAndFailures) {
    struct Case {
        const char* line;
        int status;
        const char* message;
    };
    // Status 2 goes with sizes that are malformed or outside 1 to 350, status 1 with steps that
    // are well formed but cannot be carried out.
    const Case cases[] = {
        {"--config @volume.cfg --render 0,5,5", 2, "Enter an integer between 1 and 350."},
        {"--config @volume.cfg --render 5,5,351", 2, "Enter an integer between 1 and 350."},
        {"--config @volume.cfg --render 5,5", 2, "--render 5,5:"},
        {"--open @in.bmp --select 0,0 --render 5,5,5", 1, "no configuration is loaded"},
        {"--config @volume.cfg --render 5,5,5", 1, "zone B is empty"},
        {"--absorption off", 1, "no configuration is loaded"},
        {"--config @broken.cfg", 1, "File is corrupt or has invalid format\n"},
        {"--config @missing.cfg", 1, "File is corrupt or has invalid format\n"},
        // One layer each way: every cell has the same value, no position in
        // the tables.
        {"--open @in.bmp --select 0,0 --config @single.cfg --render 1,1,1 --save @out.bmp", 1,
         "Encountered an improper argument.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const RunResult run = Corvane(c.line);
        EXPECT_EQ(run.status, c.status);
        // Looks for a part of the output, so text around the message does not matter.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // Only the last case asks for a save; its failed render must keep that step from running.
    EXPECT_FALSE(fs::exists(Path("out.bmp")));
}

// The same steps run three times: on a terminal, on a terminal with --quiet, and into a file. Only
// the first may write anything.
TEST_F(VolumeBatch, ProgressLineOnlyOnATerminalAndNotWhenQuiet) {
    const std::string steps = "--open @in.bmp --select 0,0 --config @volume.cfg --render 40,40,40";
    const RunResult shown = Corvane(steps, true);
    EXPECT_EQ(shown.status, 0);
    EXPECT_NE(shown.err.find("\rRendering volume: 100%"), std::string::npos) << shown.err;
    const RunResult quiet = Corvane("--quiet " + steps, true);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    const RunResult toFile = Corvane(steps);
    EXPECT_EQ(toFile.status, 0);
    EXPECT_EQ(toFile.err, "");
}

// A full-size render with little memory: the program either fits or says it
// did not, with exit status 1 and nothing saved; it never aborts.
TEST_F(VolumeBatch, RenderWithoutEnoughMemoryEndsWithAMessage) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer reserves more address space than the limit";
#endif
    const std::string samples = CORVANE_SAMPLES_DIR;
    // 350 each way is the largest size accepted, 42,875,000 cells, while 150 << 20 is 157,286,400
    // bytes, less than four bytes a cell for the whole program.
    const RunResult run =
        Corvane("--open " + samples + "/waves-1000x500.bmp --select 0,0 --config " + samples +
                    "/corvane-dipole.cfg --render 350,350,350 --save @out.bmp",
                false, rlim_t{150} << 20);
    if (run.status == 0) {
        EXPECT_TRUE(fs::exists(Path("out.bmp")));
    } else {
        EXPECT_EQ(run.status, 1);
        // Compared whole, so extra output beside the message fails the test too.
        EXPECT_EQ(run.err, "Not enough memory to complete the operation.\n");
        EXPECT_FALSE(fs::exists(Path("out.bmp")));
    }
}
