// File names in UTF-8: a folder named in Chinese opens through both ways the
// Qt-free layer opens files, and the arguments arrive as given.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "common/Utf8Path.h"

using namespace kx;

namespace {

struct ChineseFolder : ::testing::Test {
    void SetUp() override
    {
        std::filesystem::remove_all(folder);
        ASSERT_TRUE(std::filesystem::create_directories(folder));
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    static std::string read(const std::string& name)
    {
        std::ifstream in(utf8Path(name), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // One folder per test and process: ctest runs the cases side by side.
    const std::string root = ::testing::TempDir() + "kx_utf8_path_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                             std::to_string(::getpid());
    const std::string folder = root + "/采集 记录";
};

} // namespace

TEST_F(ChineseFolder, FopenAndStreamsWriteTheFileOfThatName)
{
    const std::string viaFopen = folder + "/第1次.csv";
    std::FILE* f = openUtf8(viaFopen, "wb");
    ASSERT_NE(f, nullptr) << viaFopen;
    ASSERT_EQ(std::fputs("block,scan\n", f), 1);
    ASSERT_EQ(std::fclose(f), 0);
    EXPECT_EQ(read(viaFopen), "block,scan\n");

    const std::string viaStream = folder + "/跟踪.txt";
    std::ofstream(utf8Path(viaStream), std::ios::app) << "0.000 PortKit.DLL\n";
    EXPECT_EQ(read(viaStream), "0.000 PortKit.DLL\n");

    // Both are the names the folder lists, byte for byte.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(utf8Path(folder))) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"第1次.csv", "跟踪.txt"}));
}

TEST_F(ChineseFolder, AFileThatCannotBeCreatedGivesNoHandle)
{
    EXPECT_EQ(openUtf8(folder + "/没有的文件夹/x.csv", "wb"), nullptr);
}

TEST(Utf8Arguments, AreTheArgumentsAfterTheProgramsName)
{
    char prog[] = "kx4160-check", trace[] = "--trace", file[] = "/tmp/跟踪 记录/t.txt";
    char* argv[] = {prog, trace, file, nullptr};
    EXPECT_EQ(utf8Arguments(3, argv), (std::vector<std::string>{"--trace", "/tmp/跟踪 记录/t.txt"}));
    EXPECT_TRUE(utf8Arguments(1, argv).empty());
}
