#pragma once
// Every run as a CSV table a spreadsheet opens as it is: UTF-8 with a
// byte-order mark on Windows (where Excel needs it to read Chinese), and
// each text a person typed kept from running as a formula, as in the
// results log.
#include <string>
#include <vector>

#include "results/Queries.h"

namespace kx::results {

enum class ByteOrderMark { Without, With };

// The mark where the program runs on Windows, else none.
ByteOrderMark platformByteOrderMark();

std::string exportCsv(const std::vector<ExportRun>& runs, ByteOrderMark mark);

} // namespace kx::results
