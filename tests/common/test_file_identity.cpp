// The names Windows keeps for its devices in every folder, which the programs
// refuse as files to write there.
#include <gtest/gtest.h>

#include <string>

#include "common/FileIdentity.h"

TEST(WindowsDeviceName, IsKnownWithOrWithoutAnExtensionInAnyCaseAndFolder)
{
    const struct {
        const char* path;
        bool device;
    } cases[] = {
        {"CON", true},          {"con", true},          {"CONIN$", true},      {"conout$.txt", true},
        {"PRN", true},          {"AUX.json", true},     {"nul", true},         {"NUL.tar.gz", true},
        {"COM1", true},         {"com9.csv", true},     {"LPT1", true},        {"Lpt9.xml", true},
        {"COM\xC2\xB9", true},  {"LPT\xC2\xB3.txt", true}, // a superscript 1 and 3
        {"CON.", true},         {"CON ", true},         {"Com1 .csv", true},   {"out\\CON", true},
        {"C:\\Users\\k\\nul.json", true},               {"reports/aux.html", true},
        {"COM0", false},        {"COM10", false},       {"LPT", false},        {"CONSOLE", false},
        {"CONIN", false},       {"xCON", false},        {"CON-1.json", false}, {"NUL_report.xml", false},
        {"CON\\r.json", false}, {"r.json", false},      {"", false},           {"COM\xC2\xB4", false},
    };
    // A failing row prints its path and the remaining rows still run.
    for (const auto& c : cases) EXPECT_EQ(kx::isWindowsDeviceName(c.path), c.device) << c.path;
}
