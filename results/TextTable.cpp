/*
 * Collects headings and rows, then renders them as padded console text or as an HTML table.
 * Columns come first: row() fits its cells to the headings known at that moment, and both
 * renderers index by column. Each row has an entry in rowClasses_ at the same index, which html()
 * alone reads.
 */
#include "results/TextTable.h"

#include <algorithm>

#include "check/base/Escape.h"
#include "check/base/TextWrap.h"

namespace kx::results {

void TextTable::column(std::string heading, Align align)
{
    headings_.push_back(std::move(heading));
    aligns_.push_back(align);
}

void TextTable::row(std::vector<std::string> cells)
{
    // Missing cells become empty and surplus ones are dropped, so text() can read r[c] for every
    // heading.
    cells.resize(headings_.size());
    rows_.push_back(std::move(cells));
    rowClasses_.emplace_back();
}

void TextTable::markLastRow(const std::string& cssClass)
{
    // Overwrites an earlier mark; without rows it does nothing.
    if (!rowClasses_.empty()) rowClasses_.back() = cssClass;
}

std::string TextTable::html(const std::string& cssClass) const
{
    const auto cell = [&](const char* tag, size_t c, const std::string& text) {
        const std::string align = aligns_[c] == Align::Right ? " class=\"num\"" : "";
        return std::string("<") + tag + align + ">" + check::xmlEscape(text) + "</" + tag + ">";
    };
    std::string out = "<table class=\"" + check::xmlEscape(cssClass) + "\"><thead><tr>";
    for (size_t c = 0; c < headings_.size(); ++c) out += cell("th", c, headings_[c]);
    out += "</tr></thead><tbody>";
    for (size_t r = 0; r < rows_.size(); ++r) {
        out += rowClasses_[r].empty() ? "<tr>" : "<tr class=\"" + check::xmlEscape(rowClasses_[r]) + "\">";
        for (size_t c = 0; c < rows_[r].size(); ++c) out += cell("td", c, rows_[r][c]);
        out += "</tr>";
    }
    return out + "</tbody></table>";
}

std::string TextTable::text() const
{
    std::vector<size_t> widths(headings_.size());
    for (size_t c = 0; c < headings_.size(); ++c) {
        widths[c] = check::displayWidth(headings_[c]);
        for (const auto& r : rows_) widths[c] = std::max(widths[c], check::displayWidth(r[c]));
    }
    const auto line = [&](const std::vector<std::string>& cells) {
        std::string out;
        for (size_t c = 0; c < cells.size(); ++c) {
            // Cannot go below zero, as widths[c] is the maximum over the heading and all cells of
            // the column.
            const std::string pad(widths[c] - check::displayWidth(cells[c]), ' ');
            // A left-aligned last column gets no padding, so lines don't end in spaces.
            const bool last = c + 1 == cells.size();
            if (aligns_[c] == Align::Right) out += pad + cells[c];
            else out += cells[c] + (last ? std::string() : pad);
            if (!last) out += "  ";
        }
        return out + "\n";
    };
    std::string out = line(headings_);
    size_t total = 0;
    for (const size_t w : widths) total += w;
    // Two spaces between columns: widths 4 and 6 make 12.
    total += 2 * (widths.empty() ? 0 : widths.size() - 1);
    // A long sentence in the last column (a Pareto's reason) may run past a
    // console's 80 columns; the rule stops there, not wrapping into lines
    // of dashes, yet never short of the headings.
    constexpr size_t kConsoleColumns = 80;
    const size_t headingWidth = check::displayWidth(out) - 1;
    // A total of 60 gives 60 dashes; a total of 120 gives 80, or 95 when the headings take 95.
    out += std::string(std::min(total, std::max(kConsoleColumns, headingWidth)), '-') + "\n";
    for (const auto& r : rows_) out += line(r);
    return out;
}

} // namespace kx::results
