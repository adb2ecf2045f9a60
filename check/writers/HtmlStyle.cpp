/*
 * Holds the style sheet of the HTML report as one string compiled into the program, so the page
 * needs no file beside it. Its selectors are tied to the class names that the report's writers put
 * into their markup, and the rules for paper stand next to those for the screen.
 */
#include "check/writers/HtmlStyle.h"

namespace kx::check {

// Returns a string literal, which lives as long as the program: the caller neither frees nor
// copies it, and repeated calls give the same text.
const char* htmlStyle()
{
    // The raw literal ends at the closing parenthesis followed by css and a quote, so quotes and
    // parentheses in the rules need no escapes. Class names such as "written", "bar", "rail" and
    // "series-row" are spelled again in HtmlSeries.cpp; renamed on one side only, the element
    // loses its style, and a rail box would turn from hollow to SVG's default black fill. The
    // 186mm body is A4's 210mm less two margins of 12mm. The print block comes last because it
    // overrides the body rule by order alone.
    return R"css(@page { size: A4 portrait; margin: 12mm; }
* { box-sizing: border-box; }
body { font-family: "WenQuanYi Micro Hei", "Microsoft YaHei", "Noto Sans CJK SC", sans-serif; font-size: 10pt;
       color: #1a1a1a; margin: 0 auto; max-width: 186mm; padding: 4mm; }
h1 { font-size: 16pt; margin: 0 0 3mm; }
h2 { font-size: 12pt; margin: 5mm 0 2mm; border-bottom: 1px solid #999; }
table { border-collapse: collapse; width: 100%; }
th, td { text-align: left; vertical-align: middle; padding: 1mm 2mm; border-bottom: 1px solid #ddd; }
table.head th { width: 30%; font-weight: normal; color: #555; }
table.head td { word-break: break-all; }
.verdict { font-size: 28pt; font-weight: bold; padding: 2mm 4mm; margin: 2mm 0; border-radius: 2mm; color: #fff; }
.verdict .said { font-size: 16pt; }
.verdict.pass { background: #1b7a2e; }
.verdict.fail { background: #b3141b; }
.verdict.error { background: #8a5a00; }
.why { font-size: 11pt; font-weight: bold; margin: 0 0 3mm; }
table.steps td:nth-child(2), table.steps td:nth-child(4), table.steps td:nth-child(5) { white-space: nowrap; }
code.key { font-size: 8.5pt; color: #555; }
table.steps tr.fail td.result { color: #b3141b; font-weight: bold; }
table.steps tr.pass td.result { color: #1b7a2e; font-weight: bold; }
table.steps tr.notjudged td.result, table.steps tr.skip td.result { color: #8a5a00; font-weight: bold; }
figure { margin: 0 0 4mm; padding: 2mm; border: 1px solid #ccc; break-inside: avoid; page-break-inside: avoid; }
figure.failed { border-color: #b3141b; }
figcaption { margin-bottom: 2mm; }
.plot-title { margin: 2mm 0 0; font-weight: bold; }
.series-row { display: flex; gap: 2mm; }
.series-row > .series { flex: 1 1 0; min-width: 0; }
.series-row .plot-title { font-weight: normal; }
table.gauges th { font-weight: normal; width: 30%; white-space: nowrap; }
table.gauges td { white-space: nowrap; }
table.gauges tr.fail th, table.gauges tr.fail td { color: #b3141b; font-weight: bold; }
table.gauges td:last-child { width: 50%; }
table.gauges td { padding: 0.5mm 2mm; }
svg { display: block; max-width: 100%; height: auto; }
svg text { font-size: 10px; fill: #333; }
svg .axis, svg .tick { stroke: #333; stroke-width: 1; }
svg .grid { stroke: #ddd; stroke-width: 0.5; }
svg .band { fill: #c8e6c9; stroke: #6aa56e; stroke-width: 0.5; }
svg .line { fill: none; stroke: #1f4e9c; stroke-width: 1.2; }
svg .point { fill: #1f4e9c; }
svg .rail { fill: none; stroke: #1f4e9c; stroke-width: 1.5; }
svg .written { fill: #d6dde8; stroke: #8a9bb8; stroke-width: 0.5; }
svg .bar { fill: #8aa4cf; }
svg .fail-point circle { fill: none; stroke: #b3141b; stroke-width: 2; }
svg .fail-point path { stroke: #b3141b; stroke-width: 2; }
svg .mark > *, svg .key > * { fill: #fff; stroke-width: 1.6; }
svg .lost > * { stroke: #b3141b; }
svg .repeated > * { stroke: #d26a00; }
svg .undelivered > * { stroke: #6a3d9a; }
svg .querybuf > * { stroke: #8a5a00; stroke-dasharray: 4 2; }
svg .legend > rect { fill: #fff; fill-opacity: 0.9; stroke: #999; stroke-width: 0.5; }
figcaption .marks { display: block; margin-top: 1mm; color: #b3141b; }
.failures { color: #b3141b; margin: 1mm 0 2mm; padding-left: 5mm; }
.note { color: #555; font-size: 8.5pt; }
@media print { body { max-width: none; padding: 0; } a { color: inherit; text-decoration: none; } }
)css";
}

} // namespace kx::check
