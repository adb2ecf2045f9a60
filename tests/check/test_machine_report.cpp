// The reports for machines, parsed back: JUnit XML with a real XML parser
// and validated against the JUnit structure, the JSON file with a JSON
// parser, and the results log's line.
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "check/base/Escape.h"
#include "check/model/CheckLimitsFile.h"
#include "check/model/LimitsFile.h"
#include "check/writers/MachineReport.h"
#include "check/writers/Report.h"
#include "check/writers/ResultsLog.h"
#include "tests/check/SentenceOutput.h"

using namespace kx::check;

namespace {

// The tests take their expected texts from these figures and reach steps by position: 1 is da0 and
// 2 is the digital step. Changing a value or the order here means changing the expectations as
// well.
CheckReport passingRun()
{
    CheckReport r;
    // The base is a signed 16-bit value that the reports print as its unsigned bit pattern: 65536
    // - 8192 = 57344, which is E000 in hexadecimal.
    r.head = {"kx4160-check 0.1.0", "sim", 1, int16_t(-8192), "bench-3", "2026-12-22T18:05:09+01:00"};
    // The operator's name is outside ASCII, so the reports must carry UTF-8 through unchanged.
    r.identity = {"KX-000123", "张工", "F2"};
    r.limits.name = "KX4160 production";
    r.limits.version = "3";
    r.limits.file = "/etc/kx4160/limits.conf";
    // Has the length of a SHA-256 in hexadecimal but is no real digest, which makes it easy to
    // recognise in each report.
    r.limits.sha256 = std::string(64, 'a');
    r.limits.values = {{"da_error_max", 3}, {"noise_rms_max", 1.5}};
    StepResult da0{Step::Da0, Outcome::Pass, kx::Sentence::verbatim("10 points, worst error 0.4 codes")};
    da0.measurements = {{"worst_error_codes", 0.4, -3.0, 3.0}};
    // The third and fourth figures of a measurement are its lower and upper limit, and {} stands
    // for no limit on that side.
    StepResult acquisition{Step::Acquisition, Outcome::Pass, kx::Sentence::verbatim("24 blocks")};
    // each at a limit, which it may reach
    acquisition.measurements = {{"blocks", 24, 24.0, 26.0}, {"lost", 0, {}, 0.0}};
    r.steps = {
        {Step::Lookup, Outcome::Pass, kx::Sentence::verbatim("card 1 at base E000")},
        da0,
        {Step::Digital, Outcome::Skip, kx::Sentence::verbatim("--skip-digital: no loopback plug")},
        acquisition,
    };
    // Phase names are not all step names: the time of "walk" is what the da0 case shows. The total
    // is set on its own and is not the sum of the phases, which would be 7.251, so a report that
    // added them up would be noticed.
    r.phases = {{"lookup", 0.001}, {"digital", 0}, {"walk", 2.25}, {"acquisition", 5.0}};
    r.seconds = 7.5;
    return r;
}

CheckReport failingRun()
{
    CheckReport r = passingRun();
    // Replacing the whole step drops the passing run's measurements, so they are given afresh
    // below. The phases, the total time and the other steps stay as in the passing run.
    r.steps[1] = {Step::Da0, Outcome::Fail, kx::Sentence::verbatim("10 points, worst error 5.2 codes")};
    r.steps[1].details = {kx::Sentence::verbatim("DA0=400 -> channel 1: mean 1029.2, error +5.2 codes")};
    // The second value has no limits, so it cannot fail and must not turn up in the failure
    // message.
    r.steps[1].measurements = {{"worst_error_codes", 5.2, -3.0, 3.0}, {"mean_400_codes", 1029.2}};
    StepResult counter2{Step::Counter2, Outcome::Fail, kx::Sentence::verbatim("no square wave on channel 4")};
    counter2.details = {kx::Sentence::verbatim("counter 2 does not count, or its output is not wired to channel 4")};
    // Makes this step differ from da0, which fails too: its suspect becomes the bench and its
    // summary gains the bench advice at the end, while da0 keeps "card". Both are checked in the
    // JSON test.
    counter2.pointAtBench(counter2.summary);
    r.steps.push_back(counter2);
    return r;
}

// A parsed XML document, freed with it.
struct XmlDoc {
    // Text that is not well-formed leaves doc null, which theSuite reports. XML_PARSE_NONET keeps
    // the parser from fetching anything over the network. The nodes handed out by the helpers
    // below belong to this document, so it must outlive them, and it is passed by reference
    // because a copy would free the same tree twice.
    explicit XmlDoc(const std::string& text)
            : doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), "report.xml", nullptr, XML_PARSE_NONET))
    {}
    ~XmlDoc() { xmlFreeDoc(doc); }
    xmlDocPtr doc;
};

// libxml2 returns a copy that the caller must free, hence the detour through a string. A missing
// attribute reads as "", the same as an empty one, so a test that must tell them apart has to look
// another way.
std::string attr(xmlNodePtr n, const char* name)
{
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

std::string nameOf(xmlNodePtr n) { return reinterpret_cast<const char*>(n->name); }

// Looks at direct children only, in document order, and passes over the text nodes that line
// breaks and indentation leave between elements. Without a name it takes every element.
std::vector<xmlNodePtr> children(xmlNodePtr n, const char* name = nullptr)
{
    std::vector<xmlNodePtr> out;
    for (xmlNodePtr c = n->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && (!name || nameOf(c) == name)) out.push_back(c);
    return out;
}

// Gives the text with entities already resolved, as a reader of the report would see it, including
// that of nested elements. The copy is freed here as in attr.
std::string textOf(xmlNodePtr n)
{
    xmlChar* v = xmlNodeGetContent(n);
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

// Validates against the JUnit structure; returns the schema's complaints.
std::string schemaErrors(xmlDocPtr doc)
{
    std::string errors;
    // The directory is a string literal from the build, joined to the file name by the compiler.
    xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(KX_TEST_DATA_DIR "/junit.xsd");
    xmlSchemaPtr schema = xmlSchemaParse(pc);
    if (!schema) return "the JUnit schema did not load";
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(schema);
    // A lambda without captures is needed, because libxml2 takes a plain C function pointer; the
    // string to append to travels as the context pointer instead.
    xmlSchemaSetValidStructuredErrors(
        vc,
        [](void* ctx, xmlErrorPtr e) {
            *static_cast<std::string*>(ctx) +=
                "line " + std::to_string(e->line) + ": " + (e->message ? e->message : "");
        },
        &errors);
    const int rc = xmlSchemaValidateDoc(vc, doc);
    // The validation context refers to the schema, so it is freed first.
    xmlSchemaFreeValidCtxt(vc);
    xmlSchemaFree(schema);
    xmlSchemaFreeParserCtxt(pc);
    // The validator can return nonzero without having called the handler; the code is then put
    // into words, since an empty result means valid to the caller.
    if (rc != 0 && errors.empty()) errors = "invalid (" + std::to_string(rc) + ")";
    return errors;
}

// The suite of a report that parsed and is valid JUnit.
xmlNodePtr theSuite(const XmlDoc& x, const std::string& text)
{
    // ASSERT macros cannot be used in a function that returns a value, so this records the failure
    // and returns null. Callers must therefore assert on the suite before they use it.
    if (!x.doc) {
        ADD_FAILURE() << "not well-formed XML:\n" << text;
        return nullptr;
    }
    const std::string errors = schemaErrors(x.doc);
    EXPECT_EQ(errors, "") << text;
    xmlNodePtr root = xmlDocGetRootElement(x.doc);
    EXPECT_EQ(nameOf(root), "testsuites");
    const auto suites = children(root, "testsuite");
    EXPECT_EQ(suites.size(), 1u) << "one suite per card run";
    // Everything below reads suites[0], so any other number ends here.
    if (suites.size() != 1) return nullptr;
    // The counts agree with the cases, at both levels.
    const auto cases = children(suites[0], "testcase");
    int failures = 0, skipped = 0, errorCount = 0;
    // A comparison adds 0 or 1, so a case counts once however many elements of a kind it holds.
    // The counts come from the elements themselves and not from the run, which makes them an
    // independent check of the attributes.
    for (xmlNodePtr c : cases) {
        failures += !children(c, "failure").empty();
        skipped += !children(c, "skipped").empty();
        errorCount += !children(c, "error").empty();
    }
    // With one suite in the document, the root's totals must equal the suite's.
    for (xmlNodePtr n : {root, suites[0]}) {
        EXPECT_EQ(attr(n, "tests"), std::to_string(cases.size())) << nameOf(n);
        EXPECT_EQ(attr(n, "failures"), std::to_string(failures)) << nameOf(n);
        EXPECT_EQ(attr(n, "skipped"), std::to_string(skipped)) << nameOf(n);
        EXPECT_EQ(attr(n, "errors"), std::to_string(errorCount)) << nameOf(n);
    }
    return suites[0];
}

// If two cases shared a name, the later would replace the earlier and the map would come out
// smaller than the suite, so the passing run's test checks its size too.
std::map<std::string, xmlNodePtr> casesByName(xmlNodePtr suite)
{
    std::map<std::string, xmlNodePtr> m;
    for (xmlNodePtr c : children(suite, "testcase")) m[attr(c, "name")] = c;
    return m;
}

// Collects the properties into a map so that a test can compare the whole set and notice an extra
// one as well as a missing one.
std::map<std::string, std::string> properties(xmlNodePtr suite)
{
    std::map<std::string, std::string> m;
    for (xmlNodePtr ps : children(suite, "properties"))
        for (xmlNodePtr p : children(ps, "property")) m[attr(p, "name")] = attr(p, "value");
    return m;
}

} // namespace

TEST(JunitReport, APassingRunIsValidJunitWithOneCasePerStepAndTheSkippedOneSkipped)
{
    const CheckReport run = passingRun();
    const std::string text = junitReport(run, kx::Language::English);
    const XmlDoc x(text);
    xmlNodePtr suite = theSuite(x, text);
    ASSERT_TRUE(suite);
    EXPECT_EQ(attr(suite, "name"), "kx4160-check KX-000123");
    EXPECT_EQ(attr(suite, "timestamp"), "2026-12-22T18:05:09+01:00");
    EXPECT_EQ(attr(suite, "hostname"), "bench-3");
    EXPECT_EQ(attr(suite, "time"), "7.500");
    const auto cases = casesByName(suite);
    // Stops before the at() calls below, which throw on a missing name.
    ASSERT_EQ(cases.size(), 4u);
    // A passed case is one with no child element at all, since JUnit has no element for success.
    for (const char* passing : {"lookup", "da0", "acquisition"})
        EXPECT_TRUE(children(cases.at(passing)).empty()) << passing << " has an outcome element";
    // Comes from the phase "walk", 2.25 s, written with three decimals.
    EXPECT_EQ(attr(cases.at("da0"), "time"), "2.250");
    EXPECT_EQ(attr(cases.at("da0"), "classname"), "kx4160-check.KX-000123");
    const auto skip = children(cases.at("digital"), "skipped");
    ASSERT_EQ(skip.size(), 1u);
    EXPECT_EQ(attr(skip[0], "message"), "--skip-digital: no loopback plug");

    const auto props = properties(suite);
    // Compared as a whole, so a new property has to be added here as well. The path of the limits
    // file is not among them; the limits are identified by name, version and hash.
    const std::map<std::string, std::string> expected{{"program", "kx4160-check 0.1.0"},
                                                      {"backend", "sim"},
                                                      {"card", "1"},
                                                      {"base", "E000"},
                                                      {"serial", "KX-000123"},
                                                      {"operator", "张工"},
                                                      {"fixture", "F2"},
                                                      {"limits.name", "KX4160 production"},
                                                      {"limits.version", "3"},
                                                      {"limits.sha256", std::string(64, 'a')},
                                                      {"not_covered", "the accuracy of channels 3 and 4, faults "
                                                                      "rarer than the acquisition window"}};
    EXPECT_EQ(props, expected);
}

TEST(JunitReport, AFailureCarriesTheMeasuredValueAndItsLimit)
{
    const std::string text = junitReport(failingRun(), kx::Language::English);
    const XmlDoc x(text);
    xmlNodePtr suite = theSuite(x, text);
    ASSERT_TRUE(suite);
    const auto cases = casesByName(suite);
    const auto da0 = children(cases.at("da0"), "failure");
    ASSERT_EQ(da0.size(), 1u);
    // Only the value outside its limits is named.
    EXPECT_EQ(attr(da0[0], "message"), "worst_error_codes = 5.200, limit -3.000..3.000");
    // The body is the summary followed by the details, one to a line, while the message attribute
    // holds just the value and its limits with three decimals.
    EXPECT_EQ(textOf(da0[0]),
              "10 points, worst error 5.2 codes\nDA0=400 -> channel 1: mean 1029.2, error +5.2 codes");
    // A failure without a measured value says what failed.
    const auto counter = children(cases.at("counter2"), "failure");
    ASSERT_EQ(counter.size(), 1u);
    // With no measurement to name, the message is the step's detail and not its summary.
    EXPECT_EQ(attr(counter[0], "message"), "counter 2 does not count, or its output is not wired to channel 4");
}

TEST(JunitReport, UnderRequireAllASkippedStepIsAFailure)
{
    CheckReport run = passingRun();
    // Only the flag changes; the step's own outcome stays Skip. The verdict, the list of failed
    // steps and the JUnit report must each take the flag into account, so all three are checked.
    run.requireAll = true;
    EXPECT_EQ(run.verdict(), Verdict::Fail);
    EXPECT_EQ(run.failedSteps(), std::vector<std::string>{"digital"});
    const std::string text = junitReport(run, kx::Language::English);
    const XmlDoc x(text);
    xmlNodePtr suite = theSuite(x, text);
    ASSERT_TRUE(suite);
    // The map is a temporary, but the node pointer copied out of it stays good because x owns the
    // node.
    const xmlNodePtr digital = casesByName(suite).at("digital");
    EXPECT_TRUE(children(digital, "skipped").empty());
    const auto failure = children(digital, "failure");
    ASSERT_EQ(failure.size(), 1u);
    EXPECT_EQ(attr(failure[0], "message"), "--require-all: --skip-digital: no loopback plug");
    // The step moves from one count to the other and must not appear in both.
    EXPECT_EQ(attr(suite, "failures"), "1");
    EXPECT_EQ(attr(suite, "skipped"), "0");
}

TEST(JunitReport, ARunThatCouldNotBeMadeIsAnErrorCase)
{
    CheckReport run = passingRun();
    // With no steps there would be no test case, and a reader of the report could take an empty
    // suite for a good one; the error therefore has to produce a case of its own.
    run.steps.clear();
    // Without a base the property is left out altogether, not written empty, which is why the end
    // of this test counts it.
    run.head.base.reset();
    run.error = kx::Sentence::verbatim("无法加载驱动程序库 SlotScan.DLL");
    const std::string text = junitReport(run, kx::Language::English);
    const XmlDoc x(text);
    xmlNodePtr suite = theSuite(x, text);
    ASSERT_TRUE(suite);
    const auto cases = children(suite, "testcase");
    ASSERT_EQ(cases.size(), 1u);
    const auto error = children(cases[0], "error");
    ASSERT_EQ(error.size(), 1u);
    EXPECT_EQ(attr(error[0], "message"), run.error.english());
    EXPECT_EQ(properties(suite).count("base"), 0u);
}

TEST(JunitReport, MarkupInTheTextsReadsBackAsWritten)
{
    CheckReport run = failingRun();
    // Holds all five characters that XML gives a meaning to, and is used both in attributes and in
    // element text, where different ones need escaping.
    const std::string awkward = "<a & \"b\" 'c'>";
    run.identity.serial = awkward;
    // The second detail is joined from two strings because a hexadecimal escape takes every hex
    // digit that follows: "\x07end" would read \x07e, a tilde, and then "nd".
    run.steps[1].details = {kx::Sentence::verbatim("line one\nline two\t" + awkward),
                            kx::Sentence::verbatim(std::string("bell\x07") + "end")};
    const std::string text = junitReport(run, kx::Language::English);
    const XmlDoc x(text);
    xmlNodePtr suite = theSuite(x, text);
    ASSERT_TRUE(suite);
    EXPECT_EQ(properties(suite).at("serial"), awkward);
    EXPECT_EQ(attr(suite, "name"), "kx4160-check " + awkward);
    const auto failure = children(casesByName(suite).at("da0"), "failure");
    ASSERT_EQ(failure.size(), 1u);
    // Line feed and tab are allowed in XML and come back unchanged; the bell character is not, and
    // one question mark stands in for it.
    EXPECT_EQ(textOf(failure[0]), "10 points, worst error 5.2 codes\nline one\nline two\t" + awkward + "\nbell?end")
        << "a character XML cannot carry is replaced";
}

TEST(JsonFileReport, APassingAndAFailingRunParseBackWithEveryFigure)
{
    // Both runs go through the same checks, with the expectations that differ chosen by pass.
    for (const bool pass : {true, false}) {
        const CheckReport run = pass ? passingRun() : failingRun();
        // Whether each value lies within its limits: only the failing run's
        // 5.2 codes against +/-3 does not; 24 blocks (24..26) and 0 lost (at
        // most 0) sit on their limits.
        const std::map<std::string, bool> expectedPass = {
            {"worst_error_codes", pass}, {"mean_400_codes", true}, {"blocks", true}, {"lost", true}};
        const std::string text = jsonFileReport(run);
        // The last argument turns exceptions off, so bad JSON gives a discarded value and the
        // assertion below can print the text.
        const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << text;
        EXPECT_EQ(j["verdict"], pass ? "PASS" : "FAIL");
        EXPECT_EQ(j["program"], "kx4160-check 0.1.0");
        EXPECT_EQ(j["backend"], "sim");
        EXPECT_EQ(j["card"], 1);
        EXPECT_EQ(j["base"], "E000");
        EXPECT_EQ(j["host"], "bench-3");
        EXPECT_EQ(j["time"], "2026-12-22T18:05:09+01:00");
        // The parentheses around the object are needed: braces do not shield commas from the
        // macro, which would otherwise see too many arguments.
        EXPECT_EQ(j["identity"], (nlohmann::json{{"serial", "KX-000123"}, {"operator", "张工"}, {"fixture", "F2"}}));
        EXPECT_EQ(j["limits"]["name"], "KX4160 production");
        EXPECT_EQ(j["limits"]["version"], 3) << "version = 3, unquoted";
        EXPECT_EQ(j["limits"]["sha256"], std::string(64, 'a'));
        EXPECT_EQ(j["limits"]["values"]["noise_rms_max"], 1.5);
        EXPECT_EQ(j["seconds"]["total"], 7.5);
        // Sizes are asserted before the loops index both sides in step; the same goes for the
        // values of a step further down.
        ASSERT_EQ(j["steps"].size(), run.steps.size());
        for (size_t i = 0; i < run.steps.size(); ++i) {
            const StepResult& s = run.steps[i];
            const nlohmann::json& js = j["steps"][i];
            EXPECT_EQ(js["step"], s.name());
            EXPECT_EQ(js["result"], s.outcome == Outcome::Pass   ? "PASS"
                                    : s.outcome == Outcome::Fail ? "FAIL"
                                                                 : "SKIP");
            // Beside the result, for a station that retests a card whose failure points at the bench.
            EXPECT_EQ(js["suspect"], s.step == Step::Counter2 && !pass ? "bench" : "card") << s.name();
            EXPECT_EQ(js["summary"], s.summary.english());
            // Compares two truth values, so the advice must end the summary when the bench is
            // suspected and must be absent when it is not.
            EXPECT_EQ(s.suspect == Suspect::Bench, s.summary.english().ends_with(std::string("— ") + kBenchAdvice)) << s.name();
            EXPECT_EQ(js["details"], nlohmann::json(inEach(s.details, kx::Language::English)));
            ASSERT_EQ(js["values"].size(), s.measurements.size());
            for (size_t k = 0; k < s.measurements.size(); ++k) {
                const Measurement& m = s.measurements[k];
                const nlohmann::json& jm = js["values"][k];
                EXPECT_EQ(jm["name"], m.name);
                EXPECT_EQ(jm["value"], m.value);
                // A missing limit is written as null: "lost" has min null and max 0, so a reader
                // can tell no limit from a limit of zero.
                EXPECT_EQ(jm["min"], m.min ? nlohmann::json(*m.min) : nlohmann::json());
                EXPECT_EQ(jm["max"], m.max ? nlohmann::json(*m.max) : nlohmann::json());
                // A measurement added to the runs without an entry in expectedPass is named here,
                // before at() would throw.
                ASSERT_TRUE(expectedPass.count(m.name)) << m.name;
                EXPECT_EQ(jm["pass"], expectedPass.at(m.name)) << m.name;
            }
        }
        EXPECT_EQ(j["steps"][2]["skip_reason"], "--skip-digital: no loopback plug");
        // The key is present only for a run that could not be made, and both of these were.
        EXPECT_FALSE(j.contains("error"));
    }
}

TEST(JsonFileReport, TheLimitsVersionKeepsTheTypeTheFileWritesItIn)
{
    // Unquoted, a JSON number by its grammar and written back as the same
    // text: that number; quoted, or any other text: a string. The text
    // report and JUnit give it as written.
    const struct {
        // The value as it stands after "version =", quotes included; text is what remains without
        // them. The first two cases share the text 1 but differ in JSON, so the parsed limits must
        // carry whether the version was quoted. For 4.10 the number would be written back as 4.1,
        // so it has to stay a string.
        const char* line;
        const char* text;
        nlohmann::json json;
    } cases[] = {
        {"1", "1", 1},
        {"\"1\"", "1", "1"},
        {"1.5", "1.5", 1.5},
        {"2026-01", "2026-01", "2026-01"},
        {"v3", "v3", "v3"},
        {"-2", "-2", -2},
        {"1e3", "1e3", "1e3"},           // would read back as 1000.0
        {"4.10", "4.10", "4.10"},        // as 4.1
        {"2.50", "2.50", "2.50"},        // as 2.5
        {"-0", "-0", "-0"},              // as 0
        {"18446744073709551615", "18446744073709551615", 18446744073709551615ULL}, // the largest that stays whole
        {"18446744073709551617", "18446744073709551617", "18446744073709551617"}, // as 1.8446744073709552e+19
        {"0.1", "0.1", 0.1},
        {"\"1.2b\"", "1.2b", "1.2b"},
        {"01", "01", "01"},
    };
    for (const auto& c : cases) {
        kx::Sentence error;
        const std::optional<LimitSet> limits =
            parseLimits("name = \"line 3\"\nversion = " + std::string(c.line) + "\n", checkLimitsSchema(), &error);
        ASSERT_TRUE(limits) << c.line << ": " << error.english();
        CheckReport run = passingRun();
        // These limits were parsed from a string and not read from a file, which is why the head
        // text expected below says "(built-in)".
        run.limits = *limits;
        const nlohmann::json j = nlohmann::json::parse(jsonFileReport(run));
        const nlohmann::json& version = j["limits"]["version"];
        EXPECT_EQ(version.is_string(), c.json.is_string()) << c.line << " gave " << version;
        // The types are checked apart because the JSON library compares numbers by value: a
        // version written as 1.0 would equal 1 in the comparison that follows.
        EXPECT_EQ(version.is_number_integer(), c.json.is_number_integer()) << c.line << " gave " << version;
        EXPECT_EQ(version, c.json) << c.line;
        EXPECT_NE(reportHeadText(run, kx::Language::English).find("\"line 3\" version " + std::string(c.text) + " (built-in)"),
                  std::string::npos)
            << c.line << ": " << reportHeadText(run, kx::Language::English);
        const std::string junit = junitReport(run, kx::Language::English);
        const XmlDoc x(junit);
        xmlNodePtr suite = theSuite(x, junit);
        ASSERT_TRUE(suite);
        EXPECT_EQ(properties(suite).at("limits.version"), c.text) << c.line;
    }
}

TEST(JsonFileReport, NoIdentityIsNullAndAnErrorIsNamed)
{
    CheckReport run = passingRun();
    // Clears all three fields; each must come out as null, not as an empty string.
    run.identity = {};
    run.limits.sha256.clear();
    run.limits.file.clear();
    run.error = kx::Sentence::verbatim("card 1 not found");
    const nlohmann::json j = nlohmann::json::parse(jsonFileReport(run), nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(j["identity"], (nlohmann::json{{"serial", nullptr}, {"operator", nullptr}, {"fixture", nullptr}}));
    EXPECT_TRUE(j["limits"]["sha256"].is_null());
    // The steps still in the run hold no failure, but an error outranks them.
    EXPECT_EQ(j["verdict"], "ERROR");
    EXPECT_EQ(j["error"], "card 1 not found");
}

TEST(ResultsLogLine, HoldsTheRunsFieldsQuotedWhereCsvNeedsIt)
{
    CheckReport run = failingRun();
    // One field that needs no quoting, one with a comma and one with double quotes, which are
    // doubled inside the quoted cell.
    run.identity = {"KX-7", "Lee, Ann", "say \"B\""};
    EXPECT_EQ(resultsLogLine(run),
              "2026-12-22T18:05:09+01:00,KX-7,\"Lee, Ann\",\"say \"\"B\"\"\",FAIL,da0 counter2,7.500," +
                  std::string(64, 'a') + ",digital I/O,sim\n");
    run = passingRun();
    run.identity = {};
    run.limits.sha256.clear();
    // Fields without a value stay as empty cells, so the later columns keep their places; an empty
    // hash is written as "built-in". The skipped step is listed as not tested although the verdict
    // is PASS.
    EXPECT_EQ(resultsLogLine(run), "2026-12-22T18:05:09+01:00,,,,PASS,,7.500,built-in,digital I/O,sim\n");
    run.steps[1].outcome = Outcome::Skip;
    run.head.backend = "maker";
    // Untested steps are joined with semicolons in step order, which keeps them in one cell
    // without quoting. A second skip does not change the verdict.
    EXPECT_EQ(resultsLogLine(run), "2026-12-22T18:05:09+01:00,,,,PASS,,7.500,built-in,DA0;digital I/O,maker\n");
    // A log begun without a column goes on without it.
    struct Older {
        LogColumns columns;
        const char* header;
        const char* line;
    };
    // The second layout lacks both of the last columns, so it has eight fields, the first nine and
    // the full one ten.
    const Older older[] = {
        {LogColumns::WithoutBackend, "time,serial,operator,fixture,verdict,failed_steps,total_seconds,limits_sha256,not_tested\n",
         "2026-12-22T18:05:09+01:00,,,,PASS,,7.500,built-in,DA0;digital I/O\n"},
        {LogColumns::WithoutNotTested, "time,serial,operator,fixture,verdict,failed_steps,total_seconds,limits_sha256\n",
         "2026-12-22T18:05:09+01:00,,,,PASS,,7.500,built-in\n"},
    };
    // Header and line are produced from the same column choice and must agree, or the rows of a
    // continued log would no longer fit its heading.
    for (const Older& o : older) {
        EXPECT_EQ(resultsLogHeader(o.columns), o.header);
        EXPECT_EQ(resultsLogLine(run, o.columns), o.line);
    }
    EXPECT_EQ(resultsLogHeader(),
              "time,serial,operator,fixture,verdict,failed_steps,total_seconds,limits_sha256,not_tested,backend\n");
}

TEST(ResultsLogLine, AnIdentityASpreadsheetWouldRunIsWrittenAsText)
{
    struct Case {
        std::string text;
        std::string cell;
    };
    // Spreadsheets take a cell starting with =, +, - or @ for a formula, so an apostrophe goes in
    // front. It is added before the CSV quoting and thus lands inside the quotes, as the HYPERLINK
    // case shows. An = further in, as in KX-1=2, needs nothing.
    const Case cases[] = {
        {"=1+1", "'=1+1"},
        {"+1-2", "'+1-2"},
        {"-5", "'-5"},
        {"@SUM(1)", "'@SUM(1)"},
        {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        {"KX-1=2", "KX-1=2"},
    };
    for (const Case& c : cases) {
        CheckReport run = passingRun();
        // The same text goes into serial, operator and fixture, so each of the three cells is
        // covered.
        run.identity = {c.text, c.text, c.text};
        const std::string line = resultsLogLine(run);
        // Cuts the line at the verdict instead of splitting it at commas, because a cell may
        // contain commas itself.
        EXPECT_EQ(line.substr(0, line.find(",PASS,")), "2026-12-22T18:05:09+01:00," + c.cell + "," + c.cell + "," + c.cell)
            << c.text;
    }
}
