#include "store/Archive.h"
#include "store/BmpFile.h"
#include "store/CPexaryDoc.h"
#include "support/MessageCapture.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <csignal>
#include <cstring>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

// The save's cut of a file's old tail, as the tests see it: when
// signalAtCut is set, that signal is raised just before the cut, as if it
// arrived between the new bytes and the cut.
volatile std::sig_atomic_t signalAtCut = 0;

extern "C" int ftruncate(int fd, off_t length) noexcept {
    if (signalAtCut != 0)
        std::raise(signalAtCut);
    return int(::syscall(SYS_ftruncate, fd, length));
}

namespace {

using namespace testfiles;

const Bytes kOldContent = {'o', 'l', 'd'};

// A 2 x 1 picture: (10, 20, 30) then (40, 50, 60), one row of 8 bytes.
const Bytes kTwoPixelFile = {'B', 'M', 62, 0, 0, 0, 0,  0,  0,  0,  54, 0,  0,  0, 40, 0,
                             0,   0,   2,  0, 0, 0, 1,  0,  0,  0,  1,  0,  24, 0, 0,  0,
                             0,   0,   0,  0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0, 0,  0,
                             0,   0,   0,  0, 0, 0, 30, 20, 10, 60, 50, 40, 0,  0};

void givePictureC(CPexaryDoc& doc) {
    doc.zones.cWidth = 2;
    doc.zones.cHeight = 1;
    doc.zones.resizeGrid(doc.zones.gridC, 2, 1);
    doc.zones.gridC[0][0] = Color(10.0, 20.0, 30.0);
    doc.zones.gridC[1][0] = Color(40.0, 50.0, 60.0);
    doc.zones.hasC = 1;
}

// A document whose Serialize does whatever the test asks.
class ScriptedDoc : public CDocument {
public:
    std::function<void(Archive&)> script;
    void Serialize(Archive& ar) override { script(ar); }
};

TEST(DocumentSave, WritesTheFileAndTakesItsName) {
    ScratchFolder dir;
    const fs::path target = dir / "result.bmp";
    writeFile(target, kOldContent);
    ::chmod(target.c_str(), 0640);
    CPexaryDoc doc;
    givePictureC(doc);
    ScopedMessageCapture capture;
    EXPECT_TRUE(doc.OnSaveDocument(target.string()));
    EXPECT_TRUE(capture.messages.empty());
    EXPECT_EQ(readFile(target), kTwoPixelFile);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"result.bmp"});
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(doc.GetPathName(), target.string());
    EXPECT_EQ(doc.GetTitle(), "result.bmp");
}

TEST(DocumentSave, ThroughASymbolicLinkReplacesTheFileItPointsTo) {
    ScratchFolder dir;
    writeFile(dir / "real.bmp", kOldContent);
    fs::create_symlink(dir / "real.bmp", dir / "link.bmp");
    CPexaryDoc doc;
    givePictureC(doc);
    ScopedMessageCapture capture;
    EXPECT_TRUE(doc.OnSaveDocument((dir / "link.bmp").string()));
    EXPECT_TRUE(fs::is_symlink(dir / "link.bmp"));
    EXPECT_EQ(readFile(dir / "real.bmp"), kTwoPixelFile);
}

TEST(DocumentSave, EmptyZoneCLeavesTheFileAlone) {
    ScratchFolder dir;
    const fs::path target = dir / "keep.bmp";
    writeFile(target, kOldContent);
    CPexaryDoc doc;
    givePictureC(doc);
    doc.zones.hasC = 0;
    ScopedMessageCapture capture;
    EXPECT_FALSE(doc.OnSaveDocument(target.string()));
    EXPECT_FALSE(doc.OnSaveDocument((dir / "new.bmp").string()));
    EXPECT_EQ(capture.messages, (std::vector<std::string>{kNoImageInZoneC, kNoImageInZoneC}));
    EXPECT_EQ(readFile(target), kOldContent);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"keep.bmp"});
    EXPECT_EQ(doc.GetPathName(), "");
    EXPECT_EQ(doc.GetTitle(), "Untitled");
}

TEST(DocumentSave, AWriterThatStopsHalfWayLeavesTheOldFile) {
    struct Case {
        const char* name;
        std::function<void(Archive&)> script;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"throws",
         [](Archive& ar) {
             ar.write("half", 4);
             throw std::runtime_error("disk trouble");
         },
         {kFailedToSaveDocument}},
        {"abandons after its own message",
         [](Archive& ar) {
             ar.write("half", 4);
             ar.abandon();
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir;
        const fs::path target = dir / "keep.bmp";
        writeFile(target, kOldContent);
        ScriptedDoc doc;
        doc.script = c.script;
        ScopedMessageCapture capture;
        EXPECT_FALSE(doc.OnSaveDocument(target.string()));
        EXPECT_EQ(capture.messages, c.messages);
        EXPECT_EQ(readFile(target), kOldContent);
        EXPECT_EQ(dir.names(), std::vector<std::string>{"keep.bmp"});
        EXPECT_EQ(doc.GetPathName(), "");
    }
}

TEST(DocumentSave, UncreatableFileIsReported) {
    ScratchFolder dir;
    CPexaryDoc doc;
    givePictureC(doc);
    ScopedMessageCapture capture;
    EXPECT_FALSE(doc.OnSaveDocument((dir / "missing-folder" / "a.bmp").string()));
    fs::create_directory(dir / "a-folder");
    EXPECT_FALSE(doc.OnSaveDocument((dir / "a-folder").string()));
    EXPECT_EQ(capture.messages,
              (std::vector<std::string>{kFailedToSaveDocument, kFailedToSaveDocument}));
    EXPECT_TRUE(fs::is_directory(dir / "a-folder"));
}

TEST(DocumentSave, RefusesTargetsThatAreNotRegularFiles) {
    // A device, a pipe or a link to one would be replaced by a regular file:
    // they are refused and stay what they are.
    ScratchFolder dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    fs::create_symlink(dir / "pipe", dir / "link-to-pipe");
    std::vector<std::string> targets = {"pipe", "link-to-pipe"};
    if (::geteuid() == 0) {
        // The null device, made here so that a fault cannot touch the real one.
        ASSERT_EQ(::mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        targets.push_back("null");
    }
    const std::vector<std::string> before = dir.names();
    for (const std::string& name : targets) {
        SCOPED_TRACE(name);
        CPexaryDoc doc;
        givePictureC(doc);
        ScopedMessageCapture capture;
        EXPECT_FALSE(doc.OnSaveDocument((dir / name).string()));
        EXPECT_EQ(capture.messages, std::vector<std::string>{kFailedToSaveDocument});
        EXPECT_EQ(dir.names(), before);
    }
    EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
    EXPECT_TRUE(fs::is_symlink(dir / "link-to-pipe"));
    if (::geteuid() == 0) {
        EXPECT_TRUE(fs::is_character_file(dir / "null"));
    }
}

TEST(DocumentSave, ReadOnlyTargetIsRefused) {
    ScratchFolder dir;
    const fs::path target = dir / "locked.bmp";
    writeFile(target, kOldContent);
    ::chmod(target.c_str(), 0444);
    ::chmod(dir.path().c_str(), 0777); // the folder itself is writable
    const bool refused = runUnprivileged([&] {
        CPexaryDoc doc;
        givePictureC(doc);
        ScopedMessageCapture capture;
        return !doc.OnSaveDocument(target.string()) &&
               capture.messages == std::vector<std::string>{kFailedToSaveDocument};
    });
    EXPECT_TRUE(refused);
    EXPECT_EQ(readFile(target), kOldContent);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"locked.bmp"});
}

TEST(DocumentSave, ReplacedFileKeepsItsOwner) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    ScratchFolder dir;
    const fs::path target = dir / "theirs.bmp";
    writeFile(target, kOldContent);
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    CPexaryDoc doc;
    givePictureC(doc);
    ScopedMessageCapture capture;
    ASSERT_TRUE(doc.OnSaveDocument(target.string()));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(readFile(target), kTwoPixelFile);
}

// A file the user may write but not replace is written in place: one in a
// folder that may not be written, and (when the tests can make one)
// someone else's file, which a replacement would take from them. A new
// file in such a folder is still refused, and nothing is left beside the
// target.
TEST(DocumentSave, WritableFileThatCannotBeReplacedIsWrittenInPlace) {
    struct Case {
        const char* name;
        bool folderWritable;
        bool targetExists;
        bool saved;
    };
    const Case cases[] = {
        {"folder may not be written", false, true, true},
        {"someone else's file", true, true, true},
        {"new file in a folder that may not be written", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir;
        const fs::path target = dir / "shared.bmp";
        struct stat before {};
        if (c.targetExists) {
            writeFile(target, kOldContent);
            ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
            ASSERT_EQ(::stat(target.c_str(), &before), 0);
        }
        // As root the file stays root's and the save runs as another user;
        // otherwise the save runs as its owner, and only the folder case
        // applies.
        if (c.folderWritable && ::geteuid() != 0)
            continue;
        ASSERT_EQ(::chmod(dir.path().c_str(), c.folderWritable ? 0777 : 0555), 0);
        const bool saved = runUnprivileged([&] {
            CPexaryDoc doc;
            givePictureC(doc);
            ScopedMessageCapture capture;
            const bool ok = doc.OnSaveDocument(target.string());
            return ok == c.saved &&
                   capture.messages == (ok ? std::vector<std::string>{}
                                           : std::vector<std::string>{kFailedToSaveDocument});
        });
        ::chmod(dir.path().c_str(), 0755);
        EXPECT_TRUE(saved);
        EXPECT_EQ(dir.names(), c.targetExists ? std::vector<std::string>{"shared.bmp"}
                                              : std::vector<std::string>{});
        if (!c.targetExists)
            continue;
        EXPECT_EQ(readFile(target), kTwoPixelFile);
        struct stat after {};
        ASSERT_EQ(::stat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
}

// In place the new picture may be shorter than the old file: nothing of the
// old bytes is left behind it.
TEST(DocumentSave, InPlaceWriteCutsTheOldTail) {
    ScratchFolder dir;
    const fs::path target = dir / "long.bmp";
    writeFile(target, Bytes(5000, 'x'));
    ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    const bool saved = runUnprivileged([&] {
        SaveFileArchive ar(target.string());
        if (!ar.writesInPlace())
            return false;
        ar.write(kTwoPixelFile.data(), kTwoPixelFile.size());
        // Nothing is touched before the commit.
        return readFile(target) == Bytes(5000, 'x') && ar.commit();
    });
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_TRUE(saved);
    EXPECT_EQ(readFile(target), kTwoPixelFile);
}

// A signal that would end the process during an in-place write waits until
// the file holds the whole new picture, and then ends it: never the new
// bytes followed by the old file's tail.
TEST(DocumentSave, SignalDuringAnInPlaceWriteWaitsForTheWholePicture) {
    const int signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2};
    for (const int sig : signals) {
        SCOPED_TRACE(::strsignal(sig));
        ScratchFolder dir;
        const fs::path target = dir / "long.bmp";
        writeFile(target, Bytes(5000, 'x'));
        ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
        ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0); // no replacement: in place
        const pid_t child = ::fork();
        if (child == 0) {
            const rlimit noCoreFile{0, 0}; // SIGQUIT would dump one
            ::setrlimit(RLIMIT_CORE, &noCoreFile);
            if (::geteuid() == 0 && (::setegid(65534) != 0 || ::seteuid(65534) != 0))
                ::_exit(2);
            SaveFileArchive ar(target.string());
            if (!ar.writesInPlace())
                ::_exit(3);
            ar.write(kTwoPixelFile.data(), kTwoPixelFile.size());
            signalAtCut = sig;
            ::_exit(ar.commit() ? 0 : 1);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::chmod(dir.path().c_str(), 0755);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(readFile(target), kTwoPixelFile);
    }
}

// A link to a file that does not exist yet is written through: the file is
// made where the link points, and the link stays. A link into a folder that
// does not exist, and links in a loop, refuse the save and stay as they were.
TEST(DocumentSave, ThroughALinkToAMissingFile) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // link, where it points
        const char* made;                                       // "" when refused
    };
    const Case cases[] = {
        {"beside the link", {{"link.bmp", "new.bmp"}}, "new.bmp"},
        {"in a folder beside it", {{"link.bmp", "sub/new.bmp"}}, "sub/new.bmp"},
        {"through two links", {{"link.bmp", "second.bmp"}, {"second.bmp", "new.bmp"}}, "new.bmp"},
        {"into a missing folder", {{"link.bmp", "missing/new.bmp"}}, ""},
        {"a loop", {{"link.bmp", "second.bmp"}, {"second.bmp", "link.bmp"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir;
        fs::create_directory(dir / "sub");
        for (const auto& [link, to] : c.links)
            fs::create_symlink(to, dir / link);
        CPexaryDoc doc;
        givePictureC(doc);
        ScopedMessageCapture capture;
        const bool made = *c.made != '\0';
        EXPECT_EQ(doc.OnSaveDocument((dir / "link.bmp").string()), made);
        EXPECT_EQ(capture.messages, made ? std::vector<std::string>{}
                                         : std::vector<std::string>{kFailedToSaveDocument});
        for (const auto& [link, to] : c.links) {
            EXPECT_TRUE(fs::is_symlink(dir / link)) << link;
            EXPECT_EQ(fs::read_symlink(dir / link), to) << link;
        }
        if (made) {
            EXPECT_EQ(readFile(dir / c.made), kTwoPixelFile);
        }
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::recursive_directory_iterator(dir.path()))
            ++entries;
        EXPECT_EQ(entries, 1 + c.links.size() + (made ? 1 : 0)); // sub, the links, the file
    }
}

TEST(DocumentSave, LongestFileNameCanBeSaved) {
    // The temporary file must not borrow the target's name: a 255-byte name
    // leaves no room for additions.
    ScratchFolder dir;
    const std::string name = std::string(251, 'n') + ".bmp";
    CPexaryDoc doc;
    givePictureC(doc);
    ScopedMessageCapture capture;
    EXPECT_TRUE(doc.OnSaveDocument((dir / name).string()));
    EXPECT_TRUE(capture.messages.empty());
    EXPECT_EQ(readFile(dir / name), kTwoPixelFile);
    EXPECT_EQ(dir.names(), std::vector<std::string>{name});
}

TEST(DocumentSave, SignalDuringASaveRemovesTheTemporaryFile) {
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
        {"ignored SIGINT", SIGINT, true}, {"ignored SIGHUP", SIGHUP, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir;
        const fs::path target = dir / "keep.bmp";
        writeFile(target, kOldContent);
        const pid_t child = ::fork();
        if (child == 0) {
            const rlimit noCoreFile{0, 0}; // SIGQUIT would dump one
            ::setrlimit(RLIMIT_CORE, &noCoreFile);
            if (c.ignored)
                std::signal(c.sig, SIG_IGN);
            SaveFileArchive ar(target.string());
            ar.write("new", 3);
            std::raise(c.sig);
            ::_exit(ar.commit() ? 0 : 1);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(dir.names(), std::vector<std::string>{"keep.bmp"});
        if (c.ignored) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            EXPECT_EQ(readFile(target), (Bytes{'n', 'e', 'w'}));
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig);
            EXPECT_EQ(readFile(target), kOldContent);
        }
    }
}

TEST(DocumentOpen, ReadsTheFileAndTakesItsName) {
    ScratchFolder dir;
    writeFile(dir / "two.bmp", kTwoPixelFile);
    CPexaryDoc doc;
    ScopedMessageCapture capture;
    EXPECT_TRUE(doc.OnOpenDocument((dir / "two.bmp").string()));
    EXPECT_TRUE(capture.messages.empty());
    EXPECT_EQ(doc.GetTitle(), "two.bmp");
    EXPECT_EQ(doc.zones.srcWidth, 2);
    EXPECT_EQ(doc.zones.srcHeight, 1);
    EXPECT_EQ(doc.zones.gridA.at(1, 0), Color(40.0, 50.0, 60.0));
    EXPECT_EQ(doc.zones.hasA, 1);
}

TEST(DocumentOpen, RefusedContentKeepsTheNameSaveWouldWriteTo) {
    // A file the reader refuses must not become the file Save replaces: the
    // document keeps its picture and the name it had, or none.
    ScratchFolder dir;
    writeFile(dir / "two.bmp", kTwoPixelFile);
    writeFile(dir / "bad.bmp", kOldContent);
    Bytes cut = kTwoPixelFile;
    cut.resize(57); // the header and part of the first pixel
    writeFile(dir / "cut.bmp", cut);
    for (const char* name : {"bad.bmp", "cut.bmp"}) {
        SCOPED_TRACE(name);
        CPexaryDoc fresh;
        ScopedMessageCapture capture;
        EXPECT_EQ(fresh.OpenDocumentFile((dir / name).string()), OpenStatus::refused);
        EXPECT_TRUE(fresh.OnOpenDocument((dir / name).string())); // the framework's view
        EXPECT_EQ(capture.messages.size(), 2u);
        EXPECT_EQ(fresh.GetPathName(), "");
        EXPECT_EQ(fresh.GetTitle(), "Untitled");

        CPexaryDoc doc;
        ASSERT_EQ(doc.OpenDocumentFile((dir / "two.bmp").string()), OpenStatus::opened);
        EXPECT_EQ(doc.OpenDocumentFile((dir / name).string()), OpenStatus::refused);
        EXPECT_EQ(doc.GetPathName(), (dir / "two.bmp").string());
        EXPECT_EQ(doc.GetTitle(), "two.bmp");
        EXPECT_EQ(doc.zones.srcWidth, 2);
        EXPECT_EQ(doc.zones.hasA, 1);
    }
}

TEST(DocumentOpen, UnreadableFileIsReportedAndKeepsTheName) {
    ScratchFolder dir;
    writeFile(dir / "two.bmp", kTwoPixelFile);
    fs::create_directory(dir / "folder.bmp");
    ASSERT_EQ(::mkfifo((dir / "pipe.bmp").c_str(), 0644), 0);
    CPexaryDoc doc;
    ScopedMessageCapture capture;
    ASSERT_TRUE(doc.OnOpenDocument((dir / "two.bmp").string()));
    EXPECT_FALSE(doc.OnOpenDocument((dir / "nothing.bmp").string()));
    EXPECT_FALSE(doc.OnOpenDocument((dir / "folder.bmp").string()));
    // A named pipe without a writer would keep the open waiting for ever.
    EXPECT_FALSE(doc.OnOpenDocument((dir / "pipe.bmp").string()));
    EXPECT_EQ(capture.messages, std::vector<std::string>(3, kFailedToOpenDocument));
    EXPECT_EQ(doc.GetTitle(), "two.bmp");
    EXPECT_EQ(doc.zones.srcWidth, 2);
}

TEST(DocumentNew, ClearsTheFlagsOnly) {
    ScratchFolder dir;
    writeFile(dir / "two.bmp", kTwoPixelFile);
    CPexaryDoc doc;
    EXPECT_EQ(doc.gap, 10);
    EXPECT_EQ(doc.zoneWidth, 350);
    EXPECT_EQ(doc.zoneHeight, 350);
    ASSERT_TRUE(doc.OnOpenDocument((dir / "two.bmp").string()));
    givePictureC(doc);
    doc.zones.hasB = 1;
    doc.OnNewDocument();
    EXPECT_EQ(doc.zones.hasA, 0);
    EXPECT_EQ(doc.zones.hasB, 0);
    EXPECT_EQ(doc.zones.hasC, 0);
    EXPECT_EQ(doc.zones.rebuildPending, 0);
    EXPECT_EQ(doc.zones.zonesShown, 0);
    EXPECT_EQ(doc.zones.srcWidth, 2);
    EXPECT_EQ(doc.zones.gridA.width(), 2);
    EXPECT_EQ(doc.zones.cWidth, 2);
    EXPECT_EQ(doc.GetTitle(), "Untitled");
    EXPECT_EQ(doc.GetPathName(), "");
}

TEST(MessageSinkTest, CaptureRestoresThePreviousSink) {
    ScopedMessageCapture outer;
    {
        ScopedMessageCapture inner;
        showMessage("inner");
        EXPECT_EQ(inner.messages, std::vector<std::string>{"inner"});
    }
    showMessage("outer");
    EXPECT_EQ(outer.messages, std::vector<std::string>{"outer"});
}

} // namespace
