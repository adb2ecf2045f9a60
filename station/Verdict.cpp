/*
 * Reduces a finished report to one banner kind and the lines beneath it. An error shows the
 * report's own reason or, without one, the steps left unjudged. A failed run gives one line per
 * failing step.
 */
#include "station/Verdict.h"

#include <algorithm>

#include "check/writers/ResultWords.h"

namespace kx::station {

BannerVerdict bannerVerdict(const check::CheckReport& report, Language language)
{
    using check::Outcome;
    BannerVerdict v;
    switch (report.verdict()) {
    case check::Verdict::Pass:
        v.kind = BannerKind::Pass;
        return v;
    case check::Verdict::Error:
        v.kind = BannerKind::Error;
        if (!report.error.empty()) {
            v.lines.push_back(report.error.in(language));
        } else {
            for (const check::StepResult& s : report.steps)
                if (s.outcome == Outcome::NotJudged) v.lines.push_back(check::stepFound(s, s.summary).in(language));
        }
        return v;
    case check::Verdict::Fail:
        break;
    }
    // One failed step that suspects the card is enough for Fail, whatever the others suspect; with
    // none, the kind is Fixture.
    bool card = false;
    for (const check::StepResult& s : report.steps) {
        if (!check::failsTheRun(s.outcome, report.requireAll)) continue;
        // A skip under --require-all is the bench's wiring, not the card's fault.
        if (s.outcome == Outcome::Fail && s.suspect == check::Suspect::Card) card = true;
        // A step without a summary is explained by its first detail.
        const Sentence& why = s.summary.empty() && !s.details.empty() ? s.details.front() : s.summary;
        v.lines.push_back(check::stepFound(s, why).in(language));
    }
    v.kind = card ? BannerKind::Fail : BannerKind::Fixture;
    return v;
}

} // namespace kx::station
