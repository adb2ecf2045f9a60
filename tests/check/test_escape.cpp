// Reports that parse whatever text they carry: every string of the JSON
// report and the JUnit file through a strict parser, file names that are no
// UTF-8 and characters XML cannot hold included.
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <string>

#include "check/base/Escape.h"
#include "check/writers/Json.h"
#include "check/writers/MachineReport.h"

using namespace kx::check;

namespace {

// The texts that reach a report unchecked: a file name is bytes.
const struct TextCase {
    const char* what;
    std::string text;
    std::string json; // what a JSON reader gets back
    std::string xml;  // what an XML reader gets back
} kTexts[] = {
    {"plain", "line3.conf", "line3.conf", "line3.conf"},
    {"Chinese", "限值.conf", "限值.conf", "限值.conf"},
    {"Latin-1 name", "caf\xE9.conf", "caf\\xE9.conf", "caf\\xE9.conf"},
    {"GBK name", "\xCF\xDE.conf", "\\xCF\\xDE.conf", "\\xCF\\xDE.conf"},
    {"cut short", "a\xE5\xBC", "a\\xE5\\xBC", "a\\xE5\\xBC"},
    {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80"},
    {"noncharacter", "a\xEF\xBF\xBE", "a\xEF\xBF\xBE", "a?"},
    {"controls", "a\x01\x7F\"<&>'", "a\x01\x7F\"<&>'", "a??\"<&>'"},
    {"escapes", "a\b\f\n\r\t\\", "a\b\f\n\r\t\\", "a??\n\r\t\\"},
};

} // namespace

TEST(ReportText, JsonAndJUnitParseStrictlyWhateverBytesAFileNameHas)
{
    for (const TextCase& c : kTexts) {
        const std::string text = jsonLine(jsonText(c.text));
        const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << c.what << ": " << text;
        EXPECT_EQ(j.get<std::string>(), c.json) << c.what;

        const std::string doc = "<a b=\"" + xmlEscape(c.text) + "\">" + xmlEscape(c.text) + "</a>";
        xmlDocPtr x = xmlReadMemory(doc.data(), static_cast<int>(doc.size()), "t.xml", "UTF-8",
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        ASSERT_TRUE(x) << c.what << ": " << doc;
        xmlNodePtr root = xmlDocGetRootElement(x);
        xmlChar* attribute = xmlGetProp(root, reinterpret_cast<const xmlChar*>("b"));
        xmlChar* content = xmlNodeGetContent(root);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(attribute)), c.xml) << c.what;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(content)), c.xml) << c.what;
        xmlFree(attribute);
        xmlFree(content);
        xmlFreeDoc(x);
    }
}

TEST(ReportText, AWholeReportWithAnUnreadableLimitsNameParses)
{
    CheckReport run;
    run.head = {"kx4160-check 0.1.0", "sim", 1, int16_t(-8192), "bench-3", "2026-12-22T18:05:09+01:00"};
    run.identity = {"KX-1", "张工", "F2"};
    run.limits.name = "KX4160";
    run.limits.version = "1";
    run.limits.file = "/srv/\xB2\xE2\xCA\xD4.conf"; // a GBK name on a UTF-8 system
    run.limits.sha256 = std::string(64, 'a');
    run.steps = {{Step::Lookup, Outcome::Pass, kx::Sentence::verbatim("card 1 at \xFF")}};
    const nlohmann::json j = nlohmann::json::parse(jsonFileReport(run), nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << jsonFileReport(run);
    EXPECT_EQ(j["limits"]["file"], "/srv/\\xB2\\xE2\\xCA\\xD4.conf");
    const std::string xml = junitReport(run, kx::Language::English);
    xmlDocPtr x = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "r.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    EXPECT_TRUE(x) << xml;
    xmlFreeDoc(x);
}

TEST(ReportNumbers, ReadBackAsTheirNineSignificantDigits)
{
    const struct {
        double value;
        const char* reads; // what a station reads: the value to nine significant digits
        bool whole;        // written without a fraction
    } cases[] = {
        {20.0, "20", true},
        {57344.0, "57344", true},
        {0.0, "0", true},
        {-3.0, "-3", true},
        {512.0633333333, "512.063333", false}, // a value whose shortest text is not the nine digits'
        {1029.234567891, "1029.23457", false},
        {-0.00489349821, "-0.00489349821", false},
        {5.54223334123e-13, "5.54223334e-13", false},
        {1e-5, "1e-05", false},
        {4.998779, "4.998779", false},
    };
    for (const auto& c : cases) {
        const std::string text = jsonLine(jsonNumber(c.value));
        const nlohmann::json j = nlohmann::json::parse(text);
        ASSERT_TRUE(j.is_number()) << text;
        EXPECT_EQ(j.get<double>(), std::strtod(c.reads, nullptr)) << c.value << " written as " << text;
        EXPECT_EQ(j.is_number_integer(), c.whole) << text;
    }
    for (const double notFinite : {std::nan(""), HUGE_VAL, -HUGE_VAL})
        EXPECT_EQ(jsonLine(jsonNumber(notFinite)), "null\n") << notFinite;
}
