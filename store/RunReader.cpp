/*
 * Builds a StoredRun again from the tables run, library, step, measurement and acquisition.
 * readStoredRun finds the run's row by its uuid and uses that row's id for the other queries.
 * Steps are read before measurements, because a measurement finds its step by number. One vector
 * serves all the queries and is cleared between them, as a connection may add to what it holds. A
 * query that fails gives up the whole run.
 */
#include "store/RunReader.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "store/Values.h"

namespace kx::store {

namespace {

using Json = nlohmann::json;

// Undoes RunWriter's joined: "a;b" gives "a" and "b". An empty text gives no parts, not one empty
// part, so an empty list comes back empty.
std::vector<std::string> split(const std::string& s, char separator)
{
    std::vector<std::string> out;
    if (s.empty()) return out;
    size_t from = 0;
    for (size_t at; (at = s.find(separator, from)) != std::string::npos; from = at + 1) out.push_back(s.substr(from, at - from));
    // The last part has no separator after it, so the loop does not reach it.
    out.push_back(s.substr(from));
    return out;
}

} // namespace

std::optional<StoredRun> readStoredRun(Connection& db, const std::string& uuid, std::string* error)
{
    std::vector<Row> rows;
    const Value key = uuid;
    if (!db.run("SELECT id, uuid, serial, operator, fixture, host, program, backend, card_no, card_base, "
                "limits_name, limits_version, limits_sha256, started_at, ended_at, verdict, exit_code, error, "
                "not_tested, config_sha256, seconds, require_all, json_file, junit_file, html_file FROM run WHERE uuid = ?",
                {&key, 1}, &rows, error))
        return std::nullopt;
    // No such run: *error is not set here, which tells this from a failed query.
    if (rows.empty()) return std::nullopt;
    // Columns are taken by their place in the SELECT, so a column added in its middle shifts each
    // number after it.
    const Row& r = rows[0];
    StoredRun run;
    // A copy, because r points into rows, which is cleared before the id is used.
    const Value id = r[0];
    run.uuid = text(r[1]);
    run.serial = text(r[2]);
    run.operatorName = text(r[3]);
    run.fixture = text(r[4]);
    run.host = text(r[5]);
    run.program = text(r[6]);
    run.backend = text(r[7]);
    run.cardNo = static_cast<int>(integer(r[8]));
    // A null base leaves cardBase unset, apart from a base of 0.
    if (!std::holds_alternative<std::monostate>(r[9])) run.cardBase = static_cast<int>(integer(r[9]));
    run.limitsName = text(r[10]);
    run.limitsVersion = text(r[11]);
    run.limitsSha256 = text(r[12]);
    run.startedAt = text(r[13]);
    run.endedAt = text(r[14]);
    run.verdict = text(r[15]);
    run.exitCode = static_cast<int>(integer(r[16]));
    run.error = text(r[17]);
    run.notTested = split(text(r[18]), ';');
    run.configSha256 = text(r[19]);
    run.seconds = real(r[20]);
    run.requireAll = integer(r[21]) != 0;
    run.jsonFile = text(r[22]);
    run.junitFile = text(r[23]);
    run.htmlFile = text(r[24]);

    rows.clear();
    if (!db.run("SELECT path, sha256 FROM library WHERE run_id = ? ORDER BY position", {&id, 1}, &rows, error))
        return std::nullopt;
    for (const Row& l : rows) run.libraries.push_back({text(l[0]), text(l[1])});

    rows.clear();
    if (!db.run("SELECT name, outcome, summary_format, summary_arguments, summary, details, suspect, seconds "
                "FROM step WHERE run_id = ? ORDER BY step_no",
                {&id, 1}, &rows, error))
        return std::nullopt;
    // RunWriter numbers steps from 0 without gaps, so in this order a step's place in run.steps is
    // its step_no.
    for (const Row& s : rows) {
        StoredStep step;
        step.name = text(s[0]);
        step.outcome = text(s[1]);
        step.summaryFormat = text(s[2]);
        // Text that does not parse to an object leaves the step without arguments and does not
        // fail the run. This Json type sorts its members, so arguments come back in the order of
        // their names.
        const Json arguments = Json::parse(text(s[3]), nullptr, false);
        if (arguments.is_object())
            for (const auto& [name, value] : arguments.items())
                step.summaryArguments.emplace_back(name, value.is_string() ? value.get<std::string>() : value.dump());
        step.summary = text(s[4]);
        const Json details = Json::parse(text(s[5]), nullptr, false);
        if (details.is_array())
            for (const Json& d : details)
                if (d.is_string()) step.details.push_back(d.get<std::string>());
        step.suspect = text(s[6]);
        step.seconds = real(s[7]);
        run.steps.push_back(std::move(step));
    }

    rows.clear();
    if (!db.run("SELECT step_no, key, value, unit, min, max FROM measurement WHERE run_id = ? "
                "ORDER BY step_no, position",
                {&id, 1}, &rows, error))
        return std::nullopt;
    for (const Row& m : rows) {
        const auto stepNo = static_cast<size_t>(integer(m[0]));
        // A negative number turns into a huge size_t above, so this one test passes over it as
        // well.
        if (stepNo >= run.steps.size()) continue;
        // A null value reads as NaN, as in a JSON report without one; null limits stay unset.
        run.steps[stepNo].measurements.push_back({text(m[1]),
                                                  optionalReal(m[2]).value_or(std::numeric_limits<double>::quiet_NaN()),
                                                  text(m[3]), optionalReal(m[4]), optionalReal(m[5])});
    }

    rows.clear();
    if (!db.run("SELECT expected_blocks, received_blocks, lost_blocks, most_waiting_blocks, "
                "longest_interval_seconds FROM acquisition WHERE run_id = ?",
                {&id, 1}, &rows, error))
        return std::nullopt;
    // A run whose acquisition was not measured has no row here, and its acquisition stays unset.
    if (!rows.empty())
        run.acquisition = StoredAcquisition{integer(rows[0][0]), integer(rows[0][1]), integer(rows[0][2]),
                                            integer(rows[0][3]), real(rows[0][4])};
    return run;
}

} // namespace kx::store
