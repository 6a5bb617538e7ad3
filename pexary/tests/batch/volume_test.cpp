// The volume steps of batch mode run by the real program: a render written
// to a file byte for byte as the same steps on the pixel store give it, and
// the volume steps' refusals.

#include "support/BatchTestSupport.h"

#include "store/CPexaryDoc.h"
#include "support/PixelBuffer.h"
#include "volume/ConfigReader.h"
#include "volume/VolumeRender.h"

#include <cstdlib>
#include <optional>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace batchtest;

namespace {

// Three blocks, each a count followed by that many rows: absorption points as level and
// absorption, emission points as level and red, green, blue, then charges as x, y, z and q. The
// levels run from 0 to 100, so each level a render can look up falls between two points of both
// tables.
const std::string kConfig = "3\n0 0\n50 0.2\n100 1\n2\n0 0 0 255\n100 255 0 0\n"
                            "2\n0.3 0.4 0.5 1\n0.7 0.6 0.4 -1\n";

// The mask is needed because x ^ y can exceed 255 in a picture 300 wide. As an example, (100, 50)
// gives 750 % 256 = 238, 550 % 256 = 38 and 100 ^ 50 = 86.
Rgb pattern(int x, int y) {
    return {(7 * x + y) % 256, (3 * x + 5 * y) % 256, (x ^ y) & 255};
}

TEST(BatchVolume, RenderMatchesThePixelStore) {
    ScratchFolder dir;
    writeFile(dir / "in.bmp", bmpFile(300, 200, pattern));
    writeFile(dir / "volume.cfg", Bytes(kConfig.begin(), kConfig.end()));
    const RunResult run = runPexary({"--open", dir / "in.bmp", "--select", "0,0", "--config",
                                     dir / "volume.cfg", "--absorption", "on", "--emission", "on",
                                     "--run", "40,30,50", "--save", dir / "out.bmp"},
                                    dir.path());
    // Fatal, because without a successful run there is no out.bmp to compare.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, ""); // standard error is no terminal: no progress line

    // From here the test repeats the command line's steps in the same order by direct calls. The
    // selection has to be extracted before RenderVolume reads gridB as its background.
    CPexaryDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(dir / "in.bmp"));
    PixelBuffer zoneB(350, 350), zoneC(350, 350);
    doc.zones.moveSelectionTo(0, 0);
    doc.zones.extractSelection(zoneB);
    FileArchive file(dir / "volume.cfg");
    const std::optional<VRConfig> config = ReadVRConfig(file);
    ASSERT_TRUE(config);
    VolumeSettings settings;
    // These match the two "on" switches above. Members not assigned here, such as the zone size,
    // stay as VolumeSettings initialises them.
    settings.absorptionOn = settings.emissionOn = 1;
    settings.nx = 40;
    settings.ny = 30;
    settings.nz = 50;
    VolumeResult result = RenderVolume(*config, doc.zones.gridB, settings);
    ASSERT_EQ(result.outcome, RenderOutcome::Rendered);
    doc.zones.setPictureC(TakePicture(result), zoneC);
    ASSERT_TRUE(doc.OnSaveDocument(dir / "want.bmp"));
    EXPECT_EQ(readFile(dir / "out.bmp"), readFile(dir / "want.bmp"));
}

// Runs the program with standard error on a terminal (a pseudo-terminal
// whose other end this process reads) and returns what it wrote there;
// nothing when the machine offers no pseudo-terminal.
std::optional<std::string> terminalErrorOutput(const std::vector<std::string>& arguments) {
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    // The other end can be opened only after both grantpt and unlockpt have succeeded.
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        if (master >= 0)
            ::close(master);
        return std::nullopt;
    }
    // ptsname returns a static buffer, so the name is copied at once.
    const std::string slave = ::ptsname(master);
    std::vector<std::string> text{PEXARY_EXECUTABLE};
    text.insert(text.end(), arguments.begin(), arguments.end());
    // The pointers refer to the strings' own buffers, so text must not change or go away before
    // execv.
    std::vector<char*> argv;
    for (std::string& a : text)
        argv.push_back(a.data());
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    // The child never returns into the test: it becomes the program, or leaves through _exit,
    // which skips the exit handlers inherited from this process. Status 127 then fails the check
    // at the end.
    if (pid == 0) {
        ::setsid();
        // Only the child opens this end, so the parent's read loop ends when the child's
        // descriptors close. Standard output goes to /dev/null, which leaves standard error as the
        // one stream that reaches the terminal.
        const int tty = ::open(slave.c_str(), O_RDWR);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(tty, STDERR_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    std::string out;
    char buffer[256];
    // Drain the terminal before waitpid. A child that had filled the terminal's buffer would block
    // in its write while this process waited for it to exit.
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
        out.append(buffer, std::size_t(n)); // ends with EIO once the child is gone
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    // An ASSERT macro does not compile in a function that returns a value, so a failure is
    // recorded and the output still goes back to the caller.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    return out;
}

// On a terminal a render shows its progress on one line, rewritten in
// place; --quiet keeps it silent.
TEST(BatchVolume, ProgressLineOnATerminal) {
    ScratchFolder dir;
    writeFile(dir / "in.bmp", bmpFile(60, 50, pattern));
    writeFile(dir / "volume.cfg", Bytes(kConfig.begin(), kConfig.end()));
    // 350 is the highest voxel count that --run accepts on each axis.
    const std::vector<std::string> steps = {"--open",   dir / "in.bmp",     "--select",   "0,0",
                                            "--config", dir / "volume.cfg", "--emission", "on",
                                            "--run",    "350,350,350"};
    const std::optional<std::string> terminal = terminalErrorOutput(steps);
    if (!terminal)
        GTEST_SKIP() << "no pseudo-terminal on this machine";
    const std::string& shown = *terminal;
    // rfind with position 0 can match only at the start, so nothing may be printed before the
    // progress line.
    EXPECT_EQ(shown.rfind("\rRendering the volume: ", 0), 0u) << shown;
    EXPECT_NE(shown.find("%"), std::string::npos) << shown;
    EXPECT_TRUE(shown.ends_with("\rRendering the volume: done\r\n")) << shown; // the tty adds \r
    std::vector<std::string> quiet = {"--quiet"};
    quiet.insert(quiet.end(), steps.begin(), steps.end());
    // An empty string is silence, while nullopt means no terminal. Comparing with an optional
    // holding "" keeps the second from passing as the first.
    EXPECT_EQ(terminalErrorOutput(quiet), std::optional<std::string>(""));
}

// One refused command line. Status 1 belongs to the rows whose step fails when it runs, status 2
// to those whose --run value is itself unacceptable.
struct VolumeRefusal {
    const char* name;
    std::vector<std::string> arguments; // {dir}: the scratch folder
    int status;
    std::string firstLine;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const VolumeRefusal& row, std::ostream* os) {
    *os << row.name;
}

class BatchVolumeRefusal : public ::testing::TestWithParam<VolumeRefusal> {};

TEST_P(BatchVolumeRefusal, StopsWithItsStatusAndText) {
    ScratchFolder dir;
    writeFile(dir / "in.bmp", bmpFile(50, 40, pattern));
    writeFile(dir / "volume.cfg", Bytes(kConfig.begin(), kConfig.end()));
    const std::string bad = "1\n50 1.5\n0\n0\n";
    writeFile(dir / "bad.cfg", Bytes(bad.begin(), bad.end()));
    // A single absorption point loads but forms no segment to interpolate in, so the refusal comes
    // from the render and not from reading the file.
    const std::string single = "1\n50 0.5\n0\n1\n0.5 0.5 0.5 1\n";
    writeFile(dir / "single.cfg", Bytes(single.begin(), single.end()));
    std::vector<std::string> arguments;
    // Copied by value because the placeholder is replaced in place. Only the first {dir} of an
    // argument is replaced.
    for (std::string a : GetParam().arguments) {
        if (const std::size_t at = a.find("{dir}"); at != std::string::npos)
            a.replace(at, 5, dir.path().string());
        arguments.push_back(a);
    }
    const RunResult run = runPexary(arguments, dir.path());
    EXPECT_EQ(run.status, GetParam().status);
    std::string expected = GetParam().firstLine;
    if (const std::size_t at = expected.find("{dir}"); at != std::string::npos)
        expected.replace(at, 5, dir.path().string());
    // If the output holds no newline, find gives npos and the whole text is compared.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), expected);
    // In the rows built by selected, --save follows the refused step, so a missing file shows that
    // the run stopped there.
    EXPECT_FALSE(fs::exists(dir / "out.bmp"));
}

// Puts the steps that fill zone B before the tail and a save after it. RunWithoutZoneB spells out
// its own arguments because it must leave zone B empty.
std::vector<std::string> selected(std::vector<std::string> tail) {
    std::vector<std::string> arguments = {"--open", "{dir}/in.bmp", "--select", "0,0"};
    arguments.insert(arguments.end(), tail.begin(), tail.end());
    arguments.insert(arguments.end(), {"--save", "{dir}/out.bmp"});
    return arguments;
}

// Names become part of the test names, so they must be unique and use only letters, digits and
// underscores. The voxel count rows load no configuration and still expect status 2, so the value
// must be checked before availability.
INSTANTIATE_TEST_SUITE_P(
    Steps, BatchVolumeRefusal,
    ::testing::Values(
        VolumeRefusal{"RunWithoutConfiguration", selected({"--run", "5,5,5"}), 1,
                      "pexary: --run: \"Run\" is not available: no volume configuration is "
                      "loaded"},
        VolumeRefusal{"RunWithoutZoneB",
                      {"--config", "{dir}/volume.cfg", "--run", "5,5,5"},
                      1,
                      "pexary: --run: \"Run\" is not available: zone B holds no picture"},
        VolumeRefusal{"MissingConfiguration", selected({"--config", "{dir}/none.cfg"}), 1,
                      "Cannot open the configuration file \"{dir}/none.cfg\"."},
        VolumeRefusal{"RefusedConfiguration",
                      selected({"--config", "{dir}/bad.cfg", "--run", "5,5,5"}), 1,
                      "Illegal file!"},
        VolumeRefusal{
            "LookupOutsideTheTable",
            selected({"--config", "{dir}/single.cfg", "--absorption", "on", "--run", "5,5,5"}), 1,
            "Encountered an improper argument."},
        VolumeRefusal{"VoxelCountZero", selected({"--run", "0,5,5"}), 2,
                      "pexary: --run: NX: Enter an integer between 1 and 350."},
        VolumeRefusal{"VoxelCountAbove", selected({"--run", "5,5,351"}), 2,
                      "pexary: --run: NZ: Enter an integer between 1 and 350."},
        VolumeRefusal{"TwoVoxelCounts", selected({"--run", "5,5"}), 2,
                      "pexary: --run: expected NX,NY,NZ, not '5,5'"}),
    [](const auto& info) { return info.param.name; });

} // namespace
