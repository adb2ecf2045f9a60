#pragma once
// The HTML report's style sheet: readable on a screen, and printed on A4 in
// portrait with no figure cut between pages.

namespace kx::check {

const char* htmlStyle();

} // namespace kx::check
