// The files of the command line looked at before the card is touched: one
// file by two names, a folder the check cannot write to.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "check/base/Files.h"
#include "check/cli/OutputPaths.h"

using namespace kx::check;
namespace fs = std::filesystem;

namespace {

// A fresh folder the test works in, with a sub-folder; left again at its end.
struct WorkFolder {
    // Moves the process into the new folder, because the cases give relative paths such as
    // "r.json" and "sub/../r.json" that must resolve here. The old directory is read before the
    // change, since afterwards nothing else would remember it.
    WorkFolder()
    {
        // mkdtemp writes the unique name over the X's in place, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/kx4160-paths-XXXXXX";
        path = ::mkdtemp(tmpl);
        fs::create_directory(path + "/sub");
        before = fs::current_path();
        fs::current_path(path);
    }
    ~WorkFolder()
    {
        // Goes back first: removing the folder while it is still the working directory would leave
        // the tests that run afterwards in a directory that no longer exists.
        fs::current_path(before);
        fs::remove_all(path);
    }
    // Sorted, because the order of a directory iterator is unspecified and a test compares the
    // whole list. It looks at the top level alone, so a file left inside sub does not show here.
    std::vector<std::string> names() const
    {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(path)) n.push_back(e.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    }
    std::string path;
    fs::path before;
};

enum class Option { Json, Junit, Html, Log, Trace };

// Sets just the options listed and leaves the others at their defaults. If an option is listed
// twice, the later path wins.
CheckOptions withFiles(const std::vector<std::pair<Option, std::string>>& files)
{
    CheckOptions o;
    for (const auto& [option, path] : files) switch (option) {
        case Option::Json: o.jsonFile = path; break;
        case Option::Junit: o.junitFile = path; break;
        case Option::Html: o.htmlFile = path; break;
        case Option::Log: o.logFile = path; break;
        // The trace path lives in the backend's options, unlike the four report and log paths, yet
        // it has to take part in the same comparison.
        case Option::Trace: o.backend.traceFile = path; break;
        }
    return o;
}

} // namespace

TEST(OutputPaths, OneFileNamedTwoWaysIsRefusedBeforeItIsThere)
{
    WorkFolder work;
    // The link dangles, as l.csv is never made. The two names can therefore be matched by
    // following the link's text, not by comparing the files behind them.
    ASSERT_EQ(::symlink("l.csv", "link.csv"), 0);
    const std::string here = work.path;
    const struct {
        Option a;
        std::string pathA;
        Option b;
        std::string pathB;
        // Whether both paths lead to one file. The pairs marked false differ by folder, by suffix
        // or by case, and guard against a comparison that is too loose.
        bool same;
    } cases[] = {
        {Option::Json, "./r.json", Option::Junit, "r.json", true},
        {Option::Json, "sub/../r.json", Option::Junit, "r.json", true},
        {Option::Json, here + "/r.json", Option::Html, "r.json", true},
        {Option::Json, here + "//sub/./../r.json", Option::Html, "./r.json", true},
        {Option::Log, here + "/l.csv", Option::Trace, "l.csv", true},
        {Option::Log, "link.csv", Option::Trace, "l.csv", true}, // a link to the file not made yet
        {Option::Json, "r.json", Option::Junit, "sub/r.json", false},
        {Option::Json, "r.json", Option::Junit, "r.json.xml", false},
        {Option::Log, "l.csv", Option::Trace, "L.csv", false}, // a name's case counts here
        {Option::Log, "l.csv", Option::Trace, "l.csv.", false},
    };
    for (const auto& c : cases) {
        const std::string error = outputPathsError(withFiles({{c.a, c.pathA}, {c.b, c.pathB}})).english();
        if (c.same)
            EXPECT_NE(error.find("name the same file"), std::string::npos) << c.pathA << " " << c.pathB << ": " << error;
        else
            EXPECT_EQ(error, "") << c.pathA << " " << c.pathB;
    }
    // The two entries are sub and link.csv. A probe file left behind, or an l.csv made through the
    // link, would raise the count to three.
    EXPECT_EQ(work.names().size(), 2u) << "the check made a file while looking";
}

TEST(OutputPaths, AFolderTheCheckCannotWriteToIsRefusedNamingTheOptionAndLeavesNothing)
{
    WorkFolder work;
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before the check looks at it.
    std::ofstream("old.csv") << "time\n";
    const struct {
        Option option;
        const char* path;
        // Holds just the start of the message; what follows the last colon is left open, so the
        // test does not depend on the wording of the cause.
        const char* error; // empty: accepted
    } cases[] = {
        {Option::Json, "missing/r.json", "--json-file missing/r.json: cannot create a file beside it: "},
        {Option::Junit, "/proc/kx4160-r.xml", "--junit /proc/kx4160-r.xml: cannot create a file beside it: "},
        {Option::Log, "missing/l.csv", "--log missing/l.csv: cannot create a file beside it: "},
        {Option::Trace, "/proc/kx4160-t.txt", "--trace /proc/kx4160-t.txt: cannot create a file beside it: "},
        {Option::Html, "sub/r.html", ""},
        {Option::Log, "old.csv", ""},
        {Option::Trace, "new.txt", ""},
    };
    // The refused paths lie in a folder that does not exist or under /proc, where even root cannot
    // create a file. A folder closed by its mode would not stop root, and the test would then
    // depend on who runs it.
    for (const auto& c : cases) {
        const std::string error = outputPathsError(withFiles({{c.option, c.path}})).english();
        // Cutting the message to the expected length compares the prefix. A shorter or empty
        // message is returned whole by substr and simply fails to match.
        if (*c.error)
            EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.path << ": " << error;
        else
            EXPECT_EQ(error, "") << c.path;
    }
    EXPECT_EQ(work.names(), (std::vector<std::string>{"old.csv", "sub"})) << "a file made while looking stays";
    EXPECT_TRUE(fs::is_empty(work.path + "/sub"));
}

// Links of another user (nobody's, 65534) in folders of each kind: refused
// where others may write to the folder, and, for root, where the link leads
// into a folder its owner cannot read. Making another user's link needs root.
TEST(OutputPaths, ALinkAnotherUserPlantedIsRefusedWhereTheyCouldHaveChosenItsTarget)
{
    if (::geteuid() != 0) GTEST_SKIP() << "making another user's link needs root";
    // The number appears literally in the expected refusals, so the two have to change together.
    constexpr uid_t kNobody = 65534;
    WorkFolder work;
    const std::string here = work.path;
    fs::create_directory(here + "/private");
    // Readable by its owner, root, alone. This is what separates the last case from the one before
    // it: same folder mode and same link owner, but a target that user 65534 could not have read.
    fs::permissions(here + "/private", fs::perms::owner_all);
    std::ofstream(here + "/victim.json") << "victim";
    std::ofstream(here + "/private/victim.json") << "victim";
    // mkdtemp makes the folder for its owner alone. Opened to 0755, it lets the other user reach
    // ../victim.json, so that each case turns on its own folder's mode and its target.
    fs::permissions(here, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    const struct {
        const char* what;
        fs::perms folderMode; // of the folder holding the link
        uid_t linkOwner;
        // Relative to the folder holding the link, so ../victim.json is the file directly in the
        // work folder.
        const char* target;
        const char* refusal; // empty: written through
    } cases[] = {
        {"sticky, world-writable", fs::perms::all | fs::perms::sticky_bit, kNobody, "../victim.json",
         "is a symbolic link of user 65534 in a folder others may write to"},
        {"world-writable", fs::perms::all, kNobody, "../victim.json",
         "is a symbolic link of user 65534 in a folder others may write to"},
        {"group-writable", fs::perms::owner_all | fs::perms::group_all | fs::perms::others_exec, kNobody,
         "../victim.json", "is a symbolic link of user 65534 in a folder others may write to"},
        {"sticky, world-writable, the caller's own link", fs::perms::all | fs::perms::sticky_bit, 0, "../victim.json",
         ""},
        {"private to its owner, into a folder the link's owner can read", fs::perms::owner_all | fs::perms::others_exec,
         kNobody, "../victim.json", ""},
        {"private to its owner, into a folder the link's owner cannot read",
         fs::perms::owner_all | fs::perms::others_exec, kNobody, "../private/victim.json",
         "is a symbolic link of user 65534, into a folder that user cannot read"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string folder = here + "/shared" + std::to_string(++n);
        fs::create_directory(folder);
        // Set separately because a mode given at creation is cut by the umask, which could take
        // away the group or world write bit the case is about.
        fs::permissions(folder, c.folderMode);
        const std::string link = folder + "/r.json";
        ASSERT_EQ(::symlink(c.target, link.c_str()), 0);
        // lchown changes the link itself, where chown would follow it and hand over the victim
        // file. A group of -1 leaves the group as it is.
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, static_cast<gid_t>(-1)), 0);
        for (const auto option : {Option::Json, Option::Log}) {
            const std::string error = outputPathsError(withFiles({{option, link}})).english();
            if (*c.refusal)
                EXPECT_NE(error.find(link + ": " + c.refusal + ": refused"), std::string::npos) << c.what << ": " << error;
            else
                EXPECT_EQ(error, "") << c.what;
        }
        // The writers refuse it too, should it be planted after the look.
        kx::Sentence error;
        // Success is expected exactly where the refusal text is empty. This calls the writer
        // directly, so its own test of the link is checked and not just the earlier look at the
        // options.
        EXPECT_EQ(writeFileAtomically(link, "{}", &error), !*c.refusal) << c.what << ": " << error.english();
    }
    // Reads the private victim, which no accepted case points to. The other victim is the target
    // of the two accepted links and may rightly have been replaced by now.
    std::ifstream kept(here + "/private/victim.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "victim") << "written through a planted link";
}
