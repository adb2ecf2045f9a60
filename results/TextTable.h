#pragma once
// A table for the console: columns padded to the widest cell, a Chinese
// character two columns wide, numbers aligned right.
#include <string>
#include <vector>

namespace kx::results {

class TextTable {
public:
    enum class Align { Left, Right };

    void column(std::string heading, Align align = Align::Left);
    void row(std::vector<std::string> cells);
    bool empty() const { return rows_.empty(); }

    // The heading line, a rule and the rows, each line ending in "\n".
    std::string text() const;
    // The same as an HTML <table class="`cssClass`">, every cell escaped;
    //
    std::string html(const std::string& cssClass) const;
    // Marks the row last added (a run on the simulated card, say) for html().
    void markLastRow(const std::string& cssClass);

private:
    std::vector<std::string> headings_;
    std::vector<Align> aligns_;
    std::vector<std::vector<std::string>> rows_;
    std::vector<std::string> rowClasses_;
};

} // namespace kx::results
