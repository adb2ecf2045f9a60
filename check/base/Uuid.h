#pragma once
// The uuid that names a run in every store it reaches.
#include <string>
#include <string_view>

namespace kx::check {

// A random uuid (version 4), lowercase: "0f8fad5b-d9cb-469f-a165-70867728950e".
std::string newUuid();

// A uuid made from the SHA-256 of `content` (version 8, the variant of RFC
// 9562): the same bytes give the same uuid on every bench, so a report
// written before runs had uuids is ingested once however often it comes.
std::string contentUuid(std::string_view content);

// Whether `text` is a uuid as the store writes them (lowercase hex, 8-4-4-4-12).
bool isUuid(std::string_view text);

} // namespace kx::check
