// The files of the command line looked at before the card is touched: one
// file by two names, a folder the check cannot write to.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "check/base/Files.h"
#include "check/cli/OutputPaths.h"

using namespace kx::check;
namespace fs = std::filesystem;

namespace {

// A fresh folder the test works in, with a sub-folder; left again at its end.
struct WorkFolder {
    WorkFolder()
    {
        char tmpl[] = "/tmp/kx4160-paths-XXXXXX";
        path = ::mkdtemp(tmpl);
        fs::create_directory(path + "/sub");
        before = fs::current_path();
        fs::current_path(path);
    }
    ~WorkFolder()
    {
        fs::current_path(before);
        fs::remove_all(path);
    }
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

CheckOptions withFiles(const std::vector<std::pair<Option, std::string>>& files)
{
    CheckOptions o;
    for (const auto& [option, path] : files) switch (option) {
        case Option::Json: o.jsonFile = path; break;
        case Option::Junit: o.junitFile = path; break;
        case Option::Html: o.htmlFile = path; break;
        case Option::Log: o.logFile = path; break;
        case Option::Trace: o.backend.traceFile = path; break;
        }
    return o;
}

} // namespace

TEST(OutputPaths, OneFileNamedTwoWaysIsRefusedBeforeItIsThere)
{
    WorkFolder work;
    ASSERT_EQ(::symlink("l.csv", "link.csv"), 0);
    const std::string here = work.path;
    const struct {
        Option a;
        std::string pathA;
        Option b;
        std::string pathB;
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
        const std::string error = outputPathsError(withFiles({{c.a, c.pathA}, {c.b, c.pathB}}));
        if (c.same)
            EXPECT_NE(error.find("name the same file"), std::string::npos) << c.pathA << " " << c.pathB << ": " << error;
        else
            EXPECT_EQ(error, "") << c.pathA << " " << c.pathB;
    }
    EXPECT_EQ(work.names().size(), 2u) << "the check made a file while looking";
}

TEST(OutputPaths, AFolderTheCheckCannotWriteToIsRefusedNamingTheOptionAndLeavesNothing)
{
    WorkFolder work;
    std::ofstream("old.csv") << "time\n";
    const struct {
        Option option;
        const char* path;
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
    for (const auto& c : cases) {
        const std::string error = outputPathsError(withFiles({{c.option, c.path}}));
        if (*c.error)
            EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.path << ": " << error;
        else
            EXPECT_EQ(error, "") << c.path;
    }
    EXPECT_EQ(work.names(), (std::vector<std::string>{"old.csv", "sub"})) << "a file made while looking stays";
    EXPECT_TRUE(fs::is_empty(work.path + "/sub"));
}
