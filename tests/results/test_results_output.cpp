// What kx4160-results prints and writes of an answer: the sentences made
// from a format, the weeks and dates it reads, its command line, the tables
// in both languages, the CSV a spreadsheet opens, the JSON and the page.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "results/ExportCsv.h"
#include "results/ResultsHtml.h"
#include "results/ResultsJson.h"
#include "results/ResultsOptions.h"
#include "results/ResultsText.h"
#include "results/Sentence.h"
#include "results/TextTable.h"

using namespace kx::results;
using kx::Language;

namespace {

TEST(ResultsSentence, FillsEachNamedPlaceAndKeepsOneWithoutArgument)
{
    struct Case {
        const char* format;
        SentenceArguments arguments;
        const char* expected;
    };
    // An argument fills every place of its name, so {a}{a} with a = x gives xx, and an argument
    // that no place names changes nothing. A place without an argument, or a brace never closed,
    // comes out as written: a gap in the arguments shows in the sentence instead of vanishing.
    const Case cases[] = {
        {"counter {n} at {hz} Hz", {{"n", "1"}, {"hz", "998.1"}}, "counter 1 at 998.1 Hz"},
        {"{a}{a}", {{"a", "x"}}, "xx"},
        {"no places", {{"a", "x"}}, "no places"},
        {"missing {b} stays", {{"a", "x"}}, "missing {b} stays"},
        {"unclosed {a", {{"a", "x"}}, "unclosed {a"},
        {"{a} 通道", {{"a", "第 2"}}, "第 2 通道"},
        {"", {}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(sentence(c.format, c.arguments), c.expected) << c.format;
}

TEST(ResultsDates, IsoWeeksAtTheYearsEdgesAndDatesThatExist)
{
    // An ISO week belongs to the year its Thursday falls in. Monday 2024-12-30 has its Thursday on
    // 2025-01-02, hence 2025-W01, while Monday 2026-12-28 has it on 2026-12-31 and stays in 2026
    // as week 53. Taking the year from the Monday itself would get the first of these wrong.
    const std::pair<const char*, const char*> weeks[] = {
        {"2027-01-04", "2027-W01"}, {"2026-12-28", "2026-W53"}, {"2024-12-30", "2025-W01"},
        {"2020-12-28", "2020-W53"}, {"2021-01-04", "2021-W01"}, {"2027-03-01", "2027-W09"},
    };
    for (const auto& [monday, week] : weeks) EXPECT_EQ(isoWeekName(monday), week) << monday;

    // Both leap day rules are covered: 2024 divides by 4, and 2000 is a leap year because it
    // divides by 400.
    for (const char* good : {"2027-01-04", "2024-02-29", "2000-02-29", "1999-12-31"}) EXPECT_TRUE(isDate(good)) << good;
    // 1900 divides by 100 but not by 400, so it had no 29 February. The form is as strict as the
    // calendar: zeros may not be left out, nor the dashes, and nothing may follow the day.
    for (const char* bad : {"2027-1-4", "2027-13-01", "2023-02-29", "1900-02-29", "2027-04-31", "2027-01-00",
                            "20270104", "2027-01-04T00", "yesterday", ""})
        EXPECT_FALSE(isDate(bad)) << bad;
}

std::optional<ResultsOptions> parsed(std::vector<std::string> args, int* exitCode)
{
    // Refusals are expected here, so whatever the parser writes to stderr is kept out of the
    // test's output. GoogleTest allows one stderr capture at a time, so each capture must end
    // before the next call of this helper.
    testing::internal::CaptureStderr();
    auto o = parseResultsOptions(args, exitCode);
    // The text is dropped; the call is needed because it ends the capture and gives stderr back.
    testing::internal::GetCapturedStderr();
    return o;
}

TEST(ResultsOptions, TakesEachQueryWithItsOwnOptions)
{
    int exitCode = -1;
    auto o = parsed({"yield", "--db", "s.db", "--by", "week", "--since", "2027-01-01", "--include-sim", "--language",
                     "en", "--json"},
                    &exitCode);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->query, Query::Yield);
    EXPECT_EQ(o->by, GroupBy::Week);
    EXPECT_EQ(o->period.since, "2027-01-01");
    EXPECT_TRUE(o->includeSim);
    EXPECT_TRUE(o->json);
    EXPECT_EQ(o->language, Language::English);

    // The value of --db may also follow an equals sign. Without --language the answer is in
    // Chinese.
    o = parsed({"history", "KX-0001", "--db=postgresql://line/results"}, &exitCode);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->subject, "KX-0001");
    EXPECT_EQ(o->db, "postgresql://line/results");
    EXPECT_EQ(o->language, Language::Chinese);

    // For trend, --by fixture sets the flag byFixture, whereas the yield query above gets its
    // grouping in by.
    o = parsed({"trend", "channel0_rms_codes", "--db", "s.db", "--by", "fixture", "--html", "t.html"}, &exitCode);
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->byFixture);
    EXPECT_EQ(o->htmlFile, "t.html");

    // ingest takes any number of inputs, files and directories alike by their look, and keeps them
    // in the order given.
    o = parsed({"ingest", "a.json", "reports", "--db", "s.db"}, &exitCode);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->inputs, (std::vector<std::string>{"a.json", "reports"}));
}

TEST(ResultsOptions, RefusesWhatWouldAnswerAnotherQuestion)
{
    // Each row has one thing wrong, so that a refusal can be traced to it: no query or a misspelt
    // one, no database or two, a day that does not exist, a period that ends before it starts, a
    // subject missing or one too many, or an option that belongs to another query. A new rule of
    // the parser needs a row of its own here.
    const std::vector<std::vector<std::string>> refused = {
        {},
        {"yeld", "--db", "s.db"},
        {"yield"},
        {"yield", "--db", "s.db", "--by", "month"},
        {"yield", "--db", "s.db", "--since", "2027-02-30"},
        {"yield", "--db", "s.db", "--since", "2027-02-01", "--until", "2027-01-31"},
        {"yield", "--db", "s.db", "--csv"},
        {"yield", "--db", "s.db", "stray"},
        {"yield", "--db", "a.db", "--db", "b.db"},
        {"history", "--db", "s.db"},
        {"history", "KX-1", "--db", "s.db", "--since", "2027-01-01"},
        {"pareto", "--db", "s.db", "--by", "day"},
        {"trend", "key", "--db", "s.db", "--by", "day"},
        {"export", "--db", "s.db"},
        {"export", "--csv", "--db", "s.db", "--json"},
        {"ingest", "--db", "s.db"},
        {"yield", "--db", "s.db", "--language", "fr"},
    };
    for (const auto& args : refused) {
        // Set anew for each row to a value that is not expected, so that the 2 below must come
        // from this call and not from the row before.
        int exitCode = -1;
        EXPECT_FALSE(parsed(args, &exitCode)) << ::testing::PrintToString(args);
        EXPECT_EQ(exitCode, 2) << ::testing::PrintToString(args);
    }
}

TEST(ResultsText, ColumnsLineUpWithChineseTwoColumnsWide)
{
    TextTable t;
    t.column("名称");
    t.column("n", TextTable::Align::Right);
    t.row({"测试夹具", "7"});
    t.row({"ab", "1234"});
    // Widths are counted in console columns, not bytes or characters: the four Chinese characters
    // take 8 columns but 12 bytes in UTF-8. The first column is thus 8 wide, the gap 2 and the
    // second column 4 for 1234, which makes each line and the rule 14 columns.
    EXPECT_EQ(t.text(), "名称         n\n--------------\n测试夹具     7\nab        1234\n");
}

// A reason longer than a console is wide: its rule stops at 80 columns
// rather than wrapping into lines of dashes, and still spans the headings.
TEST(ResultsText, TheRuleUnderTheHeadingsFitsAConsole)
{
    // Gives the second line of a table without its line break, which is where the rule stands.
    const auto ruleOf = [](const std::string& text) {
        const size_t start = text.find('\n') + 1;
        return text.substr(start, text.find('\n', start) - start);
    };
    TextTable t;
    t.column("step");
    t.column("reason");
    t.row({"acquisition", std::string(200, 'x')});
    // The row itself is 11 + 2 + 200 = 213 columns wide, the headings only 19, so the limit of 80
    // decides.
    EXPECT_EQ(ruleOf(t.text()), std::string(80, '-'));
    TextTable wide;
    wide.column(std::string(90, 'h'));
    wide.row({"short"});
    // Here the heading alone is 90 columns wide, and the rule follows it past 80.
    EXPECT_EQ(ruleOf(wide.text()), std::string(90, '-'));
}

// The answer shared by the text, JSON and page tests. Its first day has 2 first attempts of which
// 1 passed, its second day has runs but no first attempt, so one row has a yield and the other has
// none.
YieldAnswer sampleYield()
{
    YieldAnswer a;
    a.rows = {{"2027-01-04", 4, 0, 2, 1, 2, 2}, {"2027-01-05", 3, 1, 0, 0, 0, 0}};
    // Written by hand as the sum of the rows, 4 + 3 = 7 runs and so on; a change to a row has to
    // be carried over here.
    a.total = {"", 7, 1, 2, 1, 2, 2};
    a.simRunsLeftOut = 2;
    return a;
}

TEST(ResultsText, YieldTableInEitherLanguageSaysWhatWasLeftOut)
{
    const std::string en = yieldText(sampleYield(), GroupBy::Day, false, Language::English);
    EXPECT_NE(en.find("first-pass yield"), std::string::npos) << en;
    // The spaces are part of the check, so a change of a heading or a column width shows up here.
    // The yields are 1/2 and 2/2.
    EXPECT_NE(en.find("2027-01-04     4       50.0% (1/2)  100.0% (2/2)\n"), std::string::npos) << en;
    // A day with no first attempt has no yield, not 0 %.
    EXPECT_NE(en.find("2027-01-05     3                 -             -\n"), std::string::npos) << en;
    // A console's 80 columns hold the table.
    for (size_t at = 0, end; (end = en.find('\n', at)) != std::string::npos; at = end + 1)
        EXPECT_LE(end - at, 80u) << en.substr(at, end - at);
    EXPECT_NE(en.find("runs on the simulated card left out (--include-sim counts them): 2"), std::string::npos) << en;
    // The same rows grouped by week: the row's date stays the Monday in the answer and becomes
    // 2027-W01 only when printed.
    const std::string zh = yieldText(sampleYield(), GroupBy::Week, false, Language::Chinese);
    EXPECT_NE(zh.find("直通率"), std::string::npos) << zh;
    EXPECT_NE(zh.find("2027-W01"), std::string::npos) << zh;
    EXPECT_NE(zh.find("合计"), std::string::npos) << zh;
    // With nothing to divide by there is no percentage, so a dash is printed.
    EXPECT_EQ(percent(1, 0), "-");
    EXPECT_EQ(figure(2.5), "2.5");
    // A value that rounds to zero must lose its minus sign too, or the table would show -0.
    EXPECT_EQ(figure(-0.00001), "0");
    // Trailing zeros may be trimmed only behind a decimal point; otherwise 1000 would turn into 1.
    EXPECT_EQ(figure(1000.0), "1000");
}

TEST(ResultsText, HistoryMarksTheSimulatedCardsRunsAndTheBenchsFailures)
{
    HistoryRun sim;
    sim.startedAt = "2027-01-05T12:00:00+08:00";
    sim.verdict = "FAIL";
    sim.backend = "sim";
    sim.failedSteps = {{"counter1", "FAIL", "counter1 out of its limits", "bench"}};
    // There is no lower limit and 2.4 lies above the upper limit of 1.5, which gives the
    // exclamation mark and the one-sided "<= 1.5" in the text.
    sim.keyFigures = {{"noise", "channel0_rms_codes", 2.4, "codes", std::nullopt, 1.5}};
    sim.htmlFile = "/srv/r/KX-1.html";
    // The JSON file's path is left unset, and the reports line then names just the two files there
    // are, with no empty place between the commas.
    sim.junitFile = "/srv/r/KX-1.xml";
    const std::string text = historyText("KX-1", {sim}, Language::English);
    EXPECT_NE(text.find("\n  reports: /srv/r/KX-1.html, /srv/r/KX-1.xml\n"), std::string::npos) << text;
    EXPECT_NE(text.find("** SIMULATED CARD **"), std::string::npos) << text;
    EXPECT_NE(text.find("no attempt of the card"), std::string::npos) << text;
    EXPECT_NE(text.find("FAIL counter1: counter1 out of its limits (points at the bench)"), std::string::npos) << text;
    EXPECT_NE(text.find("2.4  codes !  <= 1.5"), std::string::npos) << text;
    EXPECT_NE(historyText("KX-2", {}, Language::Chinese).find("结果库中没有此序列号的运行"), std::string::npos);
}

TEST(ResultsCsv, CellsAreNeutralisedAndWindowsGetsAByteOrderMark)
{
    ExportRun r;
    r.uuid = "00000000-0000-4000-8000-000000000001";
    // A spreadsheet would run a cell that begins with = or + as a formula. An apostrophe in front
    // makes it text.
    r.serial = "=HYPERLINK(\"x\")";
    r.operatorName = "王芳";
    r.fixture = "+bench, 2";
    r.verdict = "FAIL";
    r.exitCode = 1;
    r.attempt = 2;
    r.failedSteps = "counter1 noise";
    r.seconds = 6.25;
    const std::string plain = exportCsv({r}, ByteOrderMark::Without);
    EXPECT_EQ(plain.rfind("uuid,started_at,", 0), 0u) << plain;
    // The apostrophe goes in first, then the CSV quoting: a cell with a quote or a comma is
    // enclosed in quotes, and the quotes inside are doubled.
    EXPECT_NE(plain.find(",\"'=HYPERLINK(\"\"x\"\")\",王芳,\"'+bench, 2\","), std::string::npos) << plain;
    // Seconds have three decimals, fields left unset stay as empty cells so that the columns keep
    // their places, and rows end in CR LF.
    EXPECT_NE(plain.find(",FAIL,1,2,counter1 noise,,6.250,\r\n"), std::string::npos) << plain;
    const std::string marked = exportCsv({r}, ByteOrderMark::With);
    // The mark is the three bytes EF BB BF, by which Excel recognises UTF-8; without it Chinese
    // names may be read in the local code page. Nothing else may differ between the two forms.
    EXPECT_EQ(marked, "\xEF\xBB\xBF" + plain);
}

TEST(ResultsJson, CountsAndYieldsReadBackWithTheSimulatedRunsFlagged)
{
    // The period is open at its end: the empty until has to become null, not an empty string.
    const auto j = nlohmann::json::parse(yieldJson(sampleYield(), GroupBy::Week, {"2027-01-01", ""}, false));
    EXPECT_EQ(j["by"], "week");
    EXPECT_EQ(j["period"]["since"], "2027-01-01");
    EXPECT_TRUE(j["period"]["until"].is_null());
    EXPECT_EQ(j["sim_runs_left_out"], 2);
    ASSERT_EQ(j["groups"].size(), 2u);
    // The key that names a group follows the grouping, here week.
    EXPECT_EQ(j["groups"][0]["week"], "2027-W01");
    EXPECT_DOUBLE_EQ(j["groups"][0]["first_pass_yield"].get<double>(), 0.5);
    // No first attempts means no yield: null keeps a reader from taking the day for one on which
    // every card failed.
    EXPECT_TRUE(j["groups"][1]["first_pass_yield"].is_null());
    EXPECT_EQ(j["total"]["first_attempts"], 2);

    HistoryRun sim;
    sim.backend = "sim";
    sim.verdict = "PASS";
    const auto h = nlohmann::json::parse(historyJson("KX-1", {sim}));
    EXPECT_EQ(h["runs"][0]["simulated"], true);
    EXPECT_TRUE(h["runs"][0]["attempt"].is_null());
    EXPECT_TRUE(h["runs"][0]["report_files"]["html"].is_null());
    sim.jsonFile = "/srv/r/KX-1.json";
    EXPECT_EQ(nlohmann::json::parse(historyJson("KX-1", {sim}))["runs"][0]["report_files"]["json"], sim.jsonFile);
}

TEST(ResultsHtml, OnePageWithItsFiguresInlineAndNothingFetched)
{
    const PageHead head{"results.db", "yield --by day", {}, true};
    ParetoAnswer pareto;
    pareto.rows = {{"noise", "channel {c} noise", "channel 0 noise", 3, 1, 2}, {"counter1", "{step} out", "counter1 out", 1, 0, 1}};
    TrendAnswer trend;
    trend.rows = {{"2027-01-04", "", 4, 0, 1.4, 1.0, 2.0}, {"2027-01-05", "", 3, 0, 1.6, 1.1, 2.2}};
    HistoryRun sim;
    sim.backend = "sim";
    sim.verdict = "FAIL";
    // Markup in a reason, to show that the page prints it as text.
    sim.failedSteps = {{"noise", "FAIL", "<b>noise</b> & more", "card"}};
    // The checks below pick pages by index, so the order matters: 0 yield, 1 Pareto, 2 trend, 3
    // history.
    const std::string pages[] = {
        yieldPage(head, sampleYield(), GroupBy::Day, Language::English),
        paretoPage(head, pareto, Language::Chinese),
        trendPage(head, "channel0_rms_codes", trend, false, Language::English),
        historyPage(head, "KX-1", {sim}, Language::English),
    };
    for (const std::string& page : pages) {
        EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
        EXPECT_NE(page.find("</html>"), std::string::npos);
        // Any of these would let a browser load or run something from outside the page. They are
        // searched for in the whole text, so sample data must not contain them either.
        for (const char* outside : {"<script", "src=", "href=", "<link", "url("})
            EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    }
    // The first three pages carry a figure; the history page is not asked for one.
    for (int i = 0; i < 3; ++i) EXPECT_NE(pages[i].find("<svg"), std::string::npos) << i;
    // The Pareto's bars, most frequent first and tallest.
    EXPECT_NE(pages[1].find("class=\"bar\""), std::string::npos);
    EXPECT_LT(pages[1].find(">noise<"), pages[1].find(">counter1<"));
    EXPECT_NE(pages[1].find("<tr class=\"sim\">"), std::string::npos);
    EXPECT_NE(pages[3].find("class=\"run simulated\""), std::string::npos);
    EXPECT_NE(pages[3].find("SIMULATED CARD"), std::string::npos);
    // The ampersand has to be escaped before the angle brackets, or the &lt; just made would
    // become &amp;lt;.
    EXPECT_NE(pages[3].find("&lt;b&gt;noise&lt;/b&gt; &amp; more"), std::string::npos);
}

// A day without retests has equal first-pass and final yields: the
// first-pass dot lies over the final yield's diamond (whose inside is
// painted), not hidden under it.
TEST(ResultsHtml, TheYieldFigureShowsBothMarksWhereTheYieldsAreEqual)
{
    YieldAnswer a;
    // Two first attempts, both passed, and a final 2 of 2: both yields are 100 %, so the two marks
    // fall on the same point.
    a.rows = {{"2027-01-04", 3, 0, 2, 2, 2, 2}};
    a.total = a.rows[0];
    const std::string page = yieldPage({"results.db", "yield --by day", {}, false}, a, GroupBy::Day, Language::English);
    // SVG paints elements in document order, later ones on top, so the position in the page's text
    // tells which mark lies over the other.
    const size_t dot = page.find("<circle class=\"point\"");
    const size_t diamond = page.find("class=\"mark final-mark\"");
    // Must come before the comparison: npos is the largest size_t, so a missing dot would count as
    // drawn last.
    ASSERT_NE(dot, std::string::npos) << page;
    ASSERT_NE(diamond, std::string::npos) << page;
    EXPECT_GT(dot, diamond) << "the first-pass dot is drawn under the diamond";
}

} // namespace

namespace {

TEST(ResultsHistory, KeyFiguresAreThoseThatDecidedEachStep)
{
    const auto f = [](const char* step, const char* key, double value, std::optional<double> min,
                      std::optional<double> max) { return KeyFigure{step, key, value, "codes", min, max}; };
    // noise: two outside their limits, both shown; da0: the first between two
    // limits, not the first with one; counter1: only upper limits, its first.
    const std::vector<KeyFigure> judged = {
        f("noise", "channel1_rms_codes", 4.0, std::nullopt, 3.0),  f("noise", "channel1_pp_codes", 6, std::nullopt, 24),
        f("noise", "channel2_rms_codes", 3.5, std::nullopt, 3.0),  f("da0", "ad_bits_never_changed", 0, std::nullopt, 0),
        f("da0", "worst_level_error_codes", 0.26, -3.0, 3.0),      f("da0", "error_at_000_codes", 0.1, -3.0, 3.0),
        f("counter1", "low_volts_max", 0.1, std::nullopt, 0.8),    f("counter1", "high_volts_max", 4.9, std::nullopt, 5.0),
    };
    std::vector<std::string> keys;
    // The step goes into the name so that a figure listed under the wrong step is noticed. The
    // expected list also fixes the order, that of the figures judged. In da0 the value 0 with an
    // upper limit of 0 is within it; were it outside, it would be the one shown.
    for (const KeyFigure& k : keyFigures(judged)) keys.push_back(k.step + " " + k.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"noise channel1_rms_codes", "noise channel2_rms_codes",
                                              "da0 worst_level_error_codes", "counter1 low_volts_max"}));
    EXPECT_TRUE(keyFigures({}).empty());
}

} // namespace
