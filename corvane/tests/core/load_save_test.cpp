#include "bmp_bytes.h"
#include "raster_of.h"

#include "store/ArchiveError.h"
#include "store/AtomicFile.h"
#include "store/CCorvaneDoc.h"
#include "store/FileByteStream.h"
#include "store/MemoryByteStream.h"
#include "store/SaveSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

// The cut of a file's old tail after an in-place write, as the tests see
// it: with g_signalAtCut set, that signal is raised just before the cut, as
// if it arrived between the new bytes and the cut.
volatile std::sig_atomic_t g_signalAtCut = 0;

extern "C" int ftruncate(int fd, off_t length) noexcept {
    if (g_signalAtCut != 0) {
        std::raise(g_signalAtCut);
    }
    return static_cast<int>(::syscall(SYS_ftruncate, fd, length));
}

namespace fs = std::filesystem;
using Color = CCorvaneDoc::Color;
using Bytes = std::vector<std::uint8_t>;

namespace {

const std::pair<std::string, MessageIcon> kNotValid{"The file is not a valid BMP image",
                                                    MessageIcon::Warning};
const std::pair<std::string, MessageIcon> kSaveFailed{"Save image failed", MessageIcon::Warning};

Raster Picture(int width, int height) {
    return RasterOf(width, height, [](int i, int j) {
        return Color(static_cast<std::uint8_t>(i + j), static_cast<std::uint8_t>(i),
                     static_cast<std::uint8_t>(j * 3));
    });
}

bool Load(CCorvaneDoc& doc, const Bytes& bytes) {
    MemoryByteStream in(bytes);
    return doc.LoadImage(in);
}

// Volume data and switches that a load must throw away.
void GiveVolumeState(CCorvaneDoc& doc) {
    doc.m_charges.push_back({0.1, 0.2, 0.3, 4.0});
    doc.m_absorptionAfter[5] = 1.0;
    doc.m_absorptionGraph.push_back({0.5, 0.5});
    doc.m_configLoaded = true;
    doc.SetAbsorptionEnabled(false);
    doc.SetEmissionEnabled(false);
}

void ExpectVolumeReset(const CCorvaneDoc& doc) {
    EXPECT_TRUE(doc.m_charges.empty());
    EXPECT_EQ(doc.m_absorptionAfter, std::vector<double>(102, 0.0));
    EXPECT_TRUE(doc.m_absorptionGraph.empty());
    EXPECT_FALSE(doc.m_configLoaded);
    EXPECT_TRUE(doc.IsAbsorptionEnabled());
    EXPECT_TRUE(doc.IsEmissionEnabled());
}

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Runs body with the rights of an ordinary user and returns its result:
// directly when the tests do not run as root, otherwise in a child process
// that first becomes "nobody" (root may write any file).
bool AsOrdinaryUser(const std::function<bool()>& body) {
    if (::geteuid() != 0) {
        return body();
    }
    const pid_t child = ::fork();
    if (child == 0) {
        const bool dropped = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
        ::_exit(dropped && body() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

class CorvaneFiles : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::temp_directory_path() /
                ("corvane-files-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
    CapturingSink m_sink;
};

} // namespace

TEST_F(CorvaneFiles, LoadFitsZoneAAndLeavesBAndCEmpty) {
    struct Case {
        int width, height, zoneWidth, zoneHeight;
    };
    const Case cases[] = {
        {200, 100, 200, 100},  {350, 350, 350, 350}, {700, 500, 350, 250},
        {1000, 800, 350, 280}, {351, 100, 350, 100}, {100, 1400, 25, 350},
        {2000, 1, 350, 0},     {0, 5, 0, 5},         {7, 0, 7, 0},
    };
    for (const Case& c : cases) {
        CCorvaneDoc doc;
        doc.m_zoneB = Picture(3, 3);
        doc.m_zoneC = Picture(3, 3);
        GiveVolumeState(doc);
        const Raster picture = Picture(c.width, c.height);
        EXPECT_TRUE(Load(doc, BmpFileOf(picture))) << c.width << "x" << c.height;
        EXPECT_EQ(doc.m_source, picture);
        EXPECT_EQ(doc.m_zoneA.GetWidth(), c.zoneWidth) << c.width << "x" << c.height;
        EXPECT_EQ(doc.m_zoneA.GetHeight(), c.zoneHeight) << c.width << "x" << c.height;
        if (c.width <= 350 && c.height <= 350) {
            EXPECT_EQ(doc.m_zoneA, picture);
        }
        EXPECT_EQ(doc.m_zoneB, Raster());
        EXPECT_EQ(doc.m_zoneC, Raster());
        ExpectVolumeReset(doc);
    }
    EXPECT_TRUE(m_sink.messages.empty());
}

TEST_F(CorvaneFiles, LoadFailureClearsEverythingAndWarnsOnce) {
    CCorvaneDoc doc;
    ASSERT_TRUE(Load(doc, BmpFileOf(Picture(20, 10))));
    doc.ExtractSelection(0, 0);
    doc.CopyToRight();
    GiveVolumeState(doc);

    Bytes truncated = BmpFileOf(Picture(20, 10));
    truncated.resize(truncated.size() - 1);
    EXPECT_FALSE(Load(doc, truncated));
    EXPECT_EQ(doc.m_source, Raster());
    EXPECT_EQ(doc.m_zoneA, Raster());
    EXPECT_EQ(doc.m_zoneB, Raster());
    EXPECT_EQ(doc.m_zoneC, Raster());
    ExpectVolumeReset(doc);
    ASSERT_EQ(m_sink.messages.size(), 1u);
    EXPECT_EQ(m_sink.messages[0], kNotValid);
}

TEST_F(CorvaneFiles, SerializeLoadsButRefusesToStore) {
    CCorvaneDoc doc;
    MemoryByteStream in(BmpFileOf(Picture(4, 3)));
    doc.Serialize(in, false);
    EXPECT_EQ(doc.m_zoneA, Picture(4, 3));

    MemoryByteStream out;
    EXPECT_THROW(doc.Serialize(out, true), ArchiveError);
    EXPECT_TRUE(out.data().empty());
    EXPECT_EQ(doc.m_source, Picture(4, 3));
}

TEST_F(CorvaneFiles, LoadFromAFile) {
    const fs::path path = m_dir / "picture.bmp";
    WriteFile(path, BmpFileOf(Picture(300, 20)));
    CCorvaneDoc doc;
    FileByteStream in = FileByteStream::OpenRead(path.string());
    EXPECT_EQ(in.Remaining(), fs::file_size(path));
    EXPECT_TRUE(doc.LoadImage(in));
    EXPECT_EQ(doc.m_source, Picture(300, 20));

    EXPECT_THROW(FileByteStream::OpenRead((m_dir / "missing.bmp").string()), ArchiveError);
}

TEST_F(CorvaneFiles, OnlyARegularFileIsOpenedForReading) {
    // A pipe without a writer would block the open for good; it, a link to
    // it, a folder and a device are refused at once.
    ASSERT_EQ(::mkfifo((m_dir / "pipe").c_str(), 0644), 0);
    fs::create_symlink(m_dir / "pipe", m_dir / "link-to-pipe");
    fs::create_directory(m_dir / "folder");
    for (const fs::path& path :
         {m_dir / "pipe", m_dir / "link-to-pipe", m_dir / "folder", fs::path("/dev/null")}) {
        EXPECT_THROW(FileByteStream::OpenRead(path.string()), ArchiveError) << path;
        CCorvaneDoc doc;
        EXPECT_FALSE(doc.OpenConfiguration(path.string())) << path;
    }
    EXPECT_EQ(m_sink.messages.size(), 4u);
    EXPECT_TRUE(fs::is_fifo(m_dir / "pipe"));
}

TEST_F(CorvaneFiles, SaveWritesZoneCAndNothingElse) {
    CCorvaneDoc doc;
    doc.m_zoneC = Picture(5, 3);
    const fs::path path = m_dir / "out.bmp";
    EXPECT_TRUE(doc.SaveImage(path.string()));

    MemoryByteStream expected;
    doc.m_zoneC.WriteBmp(expected);
    EXPECT_EQ(ReadFile(path), expected.data());
    EXPECT_EQ(Entries(m_dir), std::vector<std::string>{"out.bmp"});
    EXPECT_TRUE(m_sink.messages.empty());

    // Saving again replaces the file whole, keeping its permission bits.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    doc.m_zoneC = Picture(1, 1);
    EXPECT_TRUE(doc.SaveImage(path.string()));
    EXPECT_EQ(fs::file_size(path), 58u);
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Entries(m_dir), std::vector<std::string>{"out.bmp"});
}

TEST_F(CorvaneFiles, SaveThroughALinkReplacesTheLinkedFile) {
    const fs::path real = m_dir / "real.bmp";
    const fs::path link = m_dir / "link.bmp";
    WriteFile(real, {1, 2, 3});
    fs::create_symlink(real.filename(), link);

    CCorvaneDoc doc;
    doc.m_zoneC = Picture(2, 2);
    EXPECT_TRUE(doc.SaveImage(link.string()));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::file_size(real), 70u);
}

// A link to a file that does not exist yet is written through: the file is
// made where the link points and the link stays a link. A link into a
// directory that does not exist, and links in a loop, refuse the save and
// are left as they were.
TEST_F(CorvaneFiles, SaveThroughALinkToAMissingFile) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // link, where it points
        std::string made;                                       // empty when refused
    };
    const std::vector<Case> cases{
        {"beside the link", {{"link.bmp", "new.bmp"}}, "new.bmp"},
        {"in a directory beside it", {{"link.bmp", "sub/new.bmp"}}, "sub/new.bmp"},
        {"through two links", {{"link.bmp", "second.bmp"}, {"second.bmp", "new.bmp"}}, "new.bmp"},
        {"absolute", {{"link.bmp", (m_dir / "new.bmp").string()}}, "new.bmp"},
        {"into a missing directory", {{"link.bmp", "missing/new.bmp"}}, ""},
        {"a loop", {{"link.bmp", "second.bmp"}, {"second.bmp", "link.bmp"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "sub");
        for (const auto& [link, to] : c.links) {
            fs::create_symlink(to, m_dir / link);
        }
        CapturingSink sink;
        CCorvaneDoc doc;
        doc.m_zoneC = Picture(2, 2);
        const bool made = !c.made.empty();
        EXPECT_EQ(doc.SaveImage((m_dir / "link.bmp").string()), made);
        using Messages = std::vector<std::pair<std::string, MessageIcon>>;
        EXPECT_EQ(sink.messages, made ? Messages{} : Messages{kSaveFailed});
        for (const auto& [link, to] : c.links) {
            EXPECT_TRUE(fs::is_symlink(m_dir / link)) << link;
            EXPECT_EQ(fs::read_symlink(m_dir / link), to) << link;
        }
        if (made) {
            EXPECT_EQ(ReadFile(m_dir / c.made), WrittenBmpOf(Picture(2, 2)));
        }
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::recursive_directory_iterator(m_dir)) {
            ++entries;
        }
        EXPECT_EQ(entries, 1 + c.links.size() + (made ? 1 : 0)); // sub, the links, the file
    }
}

TEST_F(CorvaneFiles, FailedSaveLeavesTheOldFileAndWarns) {
    const fs::path path = m_dir / "keep.bmp";
    const Bytes old{9, 8, 7, 6};
    WriteFile(path, old);
    CCorvaneDoc doc;

    // Zone C empty: refused before any file is touched.
    EXPECT_FALSE(doc.SaveImage(path.string()));
    EXPECT_FALSE(doc.SaveImage((m_dir / "new.bmp").string()));
    // A directory that does not exist, and a directory as the target.
    doc.m_zoneC = Picture(2, 2);
    EXPECT_FALSE(doc.SaveImage((m_dir / "no" / "such.bmp").string()));
    fs::create_directory(m_dir / "sub");
    EXPECT_FALSE(doc.SaveImage((m_dir / "sub").string()));

    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(Entries(m_dir), (std::vector<std::string>{"keep.bmp", "sub"}));
    EXPECT_TRUE(fs::is_empty(m_dir / "sub"));
    EXPECT_EQ(m_sink.messages, (std::vector<std::pair<std::string, MessageIcon>>(4, kSaveFailed)));
}

TEST_F(CorvaneFiles, WriterFailingHalfwayLeavesNoTrace) {
    const fs::path path = m_dir / "keep.bmp";
    const Bytes old{9, 8, 7, 6};
    WriteFile(path, old);
    auto failHalfway = [](ByteStream& out) {
        const Bytes half(10000, 0x55);
        out.Write(half.data(), half.size());
        throw ArchiveError(ArchiveError::Cause::WriteFailed, "disk full");
    };
    EXPECT_THROW(WriteFileAtomically(path.string(), failHalfway), ArchiveError);
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(Entries(m_dir), std::vector<std::string>{"keep.bmp"});
}

TEST_F(CorvaneFiles, SaveRefusesWhatIsNotARegularFile) {
    // A device, a pipe or a link to one would be replaced by a regular file:
    // each is refused and stays what it is.
    ASSERT_EQ(::mkfifo((m_dir / "pipe").c_str(), 0644), 0);
    fs::create_symlink(m_dir / "pipe", m_dir / "link-to-pipe");
    std::vector<std::string> targets{"pipe", "link-to-pipe"};
    if (::geteuid() == 0) {
        // A null device of our own, so that a fault cannot touch the real one.
        ASSERT_EQ(::mknod((m_dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        targets.push_back("null");
    }
    const std::vector<std::string> before = Entries(m_dir);
    CCorvaneDoc doc;
    doc.m_zoneC = Picture(2, 2);
    for (const std::string& name : targets) {
        EXPECT_FALSE(doc.SaveImage((m_dir / name).string())) << name;
        EXPECT_EQ(Entries(m_dir), before) << name;
    }
    EXPECT_EQ(m_sink.messages,
              (std::vector<std::pair<std::string, MessageIcon>>(targets.size(), kSaveFailed)));
    EXPECT_TRUE(fs::is_fifo(m_dir / "pipe"));
    EXPECT_TRUE(fs::is_symlink(m_dir / "link-to-pipe"));
    if (::geteuid() == 0) {
        EXPECT_TRUE(fs::is_character_file(m_dir / "null"));
    }
}

TEST_F(CorvaneFiles, SaveRefusesAReadOnlyFile) {
    const fs::path path = m_dir / "locked.bmp";
    const Bytes old{9, 8, 7, 6};
    WriteFile(path, old);
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(m_dir, fs::perms::all); // the directory itself is writable
    const bool refused = AsOrdinaryUser([&] {
        CapturingSink sink;
        CCorvaneDoc doc;
        doc.m_zoneC = Picture(2, 2);
        return !doc.SaveImage(path.string()) &&
               sink.messages == std::vector<std::pair<std::string, MessageIcon>>{kSaveFailed};
    });
    EXPECT_TRUE(refused);
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(Entries(m_dir), std::vector<std::string>{"locked.bmp"});
}

TEST_F(CorvaneFiles, SaveKeepsTheOwnerOfTheReplacedFile) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may give a file to another user";
    }
    const fs::path path = m_dir / "theirs.bmp";
    WriteFile(path, {1, 2, 3});
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    CCorvaneDoc doc;
    doc.m_zoneC = Picture(2, 2);
    ASSERT_TRUE(doc.SaveImage(path.string()));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(fs::file_size(path), 70u);
}

// A writable file that a replacement would give to another owner, or that
// sits in a folder where no new file can be made, is written into: it keeps
// its owner, group and rights, gets the whole picture and nothing else, and
// is left as it was when the picture cannot be made or does not fit.
TEST_F(CorvaneFiles, AFileThatCannotBeReplacedIsWrittenInPlace) {
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        fs::perms folder;
        bool othersFile; // the file belongs to root, the save runs as nobody
    };
    std::vector<Case> cases{
        {"folder without write permission", root ? fs::perms(0755) : fs::perms(0555), root}};
    if (root) {
        cases.push_back({"another user's file", fs::perms(0777), true});
    }
    const fs::path path = m_dir / "theirs.bmp";
    const Bytes old(1000, 0x33);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::permissions(m_dir, fs::perms::all);
        WriteFile(path, old);
        fs::permissions(path, c.othersFile ? fs::perms(0666) : fs::perms(0644));
        fs::permissions(m_dir, c.folder);
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);

        const bool saved = AsOrdinaryUser([&] {
            CapturingSink sink;
            // A picture that cannot be made, and one over the file-size
            // limit, touch nothing.
            const auto failing = [](ByteStream& out) {
                out.Write("BM", 2);
                throw ArchiveError(ArchiveError::Cause::WriteFailed, "encoder failed");
            };
            try {
                WriteFileAtomically(path.string(), failing);
                return false;
            } catch (const ArchiveError&) {
            }
            CCorvaneDoc doc;
            doc.m_zoneC = Picture(40, 40);
            rlimit previous{};
            if (::getrlimit(RLIMIT_FSIZE, &previous) != 0) {
                return false;
            }
            const rlimit limit{1024, previous.rlim_max};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || doc.SaveImage(path.string()) ||
                ::setrlimit(RLIMIT_FSIZE, &previous) != 0 || ReadFile(path) != Bytes(1000, 0x33)) {
                return false;
            }
            doc.m_zoneC = Picture(2, 2);
            return doc.SaveImage(path.string()) &&
                   sink.messages == std::vector<std::pair<std::string, MessageIcon>>{kSaveFailed};
        });
        fs::permissions(m_dir, fs::perms::all);
        EXPECT_TRUE(saved);
        EXPECT_EQ(ReadFile(path), WrittenBmpOf(Picture(2, 2)));
        EXPECT_EQ(Entries(m_dir), std::vector<std::string>{"theirs.bmp"});
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
}

// A terminating signal during an in-place write waits until the file holds
// the whole new picture and then ends the process: the file is never the
// new bytes followed by the old file's tail.
TEST_F(CorvaneFiles, SignalDuringAnInPlaceWriteWaitsForTheWholePicture) {
    const fs::path path = m_dir / "long.bmp";
    for (const int sig : kTerminatingSignals) {
        SCOPED_TRACE(::strsignal(sig));
        fs::permissions(m_dir, fs::perms::all);
        WriteFile(path, Bytes(5000, 0x33));
        fs::permissions(path, fs::perms(0666));
        fs::permissions(m_dir, fs::perms(0555)); // no file beside it: written in place
        const pid_t child = ::fork();
        if (child == 0) {
            const rlimit noCoreFile{0, 0}; // SIGQUIT would dump one
            ::setrlimit(RLIMIT_CORE, &noCoreFile);
            if (::geteuid() == 0 && (::setegid(65534) != 0 || ::seteuid(65534) != 0)) {
                ::_exit(2);
            }
            CCorvaneDoc doc;
            doc.m_zoneC = Picture(2, 2);
            g_signalAtCut = sig;
            ::_exit(doc.SaveImage(path.string()) ? 0 : 1);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        fs::permissions(m_dir, fs::perms::all);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(ReadFile(path), WrittenBmpOf(Picture(2, 2)));
    }
}

TEST_F(CorvaneFiles, SaveUnderTheLongestFileName) {
    // The temporary file must not borrow the target's name: a 255-byte name
    // leaves no room for additions.
    const std::string name = std::string(251, 'n') + ".bmp";
    CCorvaneDoc doc;
    doc.m_zoneC = Picture(2, 2);
    EXPECT_TRUE(doc.SaveImage((m_dir / name).string()));
    EXPECT_EQ(fs::file_size(m_dir / name), 70u);
    EXPECT_EQ(Entries(m_dir), std::vector<std::string>{name});
    EXPECT_TRUE(m_sink.messages.empty());
}

TEST_F(CorvaneFiles, SignalDuringASaveRemovesTheTemporaryFile) {
    struct Case {
        const char* name;
        int sig;
        bool ignored; // an ignored signal stays ignored and the save completes
    };
    const Case cases[] = {
        {"SIGTERM", SIGTERM, false},      {"SIGINT", SIGINT, false},
        {"SIGHUP", SIGHUP, false},        {"SIGQUIT", SIGQUIT, false},
        {"SIGPIPE", SIGPIPE, false},      {"SIGALRM", SIGALRM, false},
        {"SIGUSR1", SIGUSR1, false},      {"SIGUSR2", SIGUSR2, false},
        {"ignored SIGINT", SIGINT, true}, {"ignored SIGPIPE", SIGPIPE, true},
    };
    const fs::path path = m_dir / "keep.bmp";
    const Bytes old{9, 8, 7, 6};
    for (const Case& c : cases) {
        WriteFile(path, old);
        const pid_t child = ::fork();
        if (child == 0) {
            if (c.ignored) {
                std::signal(c.sig, SIG_IGN);
            }
            WriteFileAtomically(path.string(), [&](ByteStream& out) {
                out.Write("new", 3);
                std::raise(c.sig);
            });
            ::_exit(0);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(Entries(m_dir), std::vector<std::string>{"keep.bmp"}) << c.name;
        if (c.ignored) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
            EXPECT_EQ(ReadFile(path), (Bytes{'n', 'e', 'w'})) << c.name;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << c.name;
            EXPECT_EQ(ReadFile(path), old) << c.name;
        }
    }
}

TEST_F(CorvaneFiles, FileSizeLimitFailsTheSaveAndLeavesNothing) {
    // 100 KiB, as "ulimit -f 100" sets it; the picture needs 270 KiB.
    const fs::path path = m_dir / "keep.bmp";
    const Bytes old{9, 8, 7, 6};
    WriteFile(path, old);
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit limit{100 * 1024, 100 * 1024};
        CapturingSink sink;
        CCorvaneDoc doc;
        doc.m_zoneC = Picture(300, 300);
        const bool refused =
            ::setrlimit(RLIMIT_FSIZE, &limit) == 0 && !doc.SaveImage(path.string()) &&
            !doc.SaveImage((m_dir / "new.bmp").string()) &&
            sink.messages == std::vector<std::pair<std::string, MessageIcon>>(2, kSaveFailed);
        ::_exit(refused ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(Entries(m_dir), std::vector<std::string>{"keep.bmp"});
}
