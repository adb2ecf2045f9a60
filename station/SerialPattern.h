#pragma once
// The line's serial_pattern: an ECMAScript regular expression as std::regex
// reads it, matched against the whole serial.
#include <memory>
#include <optional>
#include <string>

namespace kx::station {

class SerialPattern {
public:
    // nullopt, *error why, for a text that is no regular expression.
    static std::optional<SerialPattern> compile(const std::string& text, std::string* error);

    bool matchesWhole(const std::string& serial) const;
    const std::string& text() const { return text_; }

private:
    struct Compiled;
    std::shared_ptr<const Compiled> compiled_;
    std::string text_;
};

} // namespace kx::station
