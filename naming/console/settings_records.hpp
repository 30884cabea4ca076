// The records of the settings file: each value written between double
// quotes on a line of its own, ended by CR LF; read back as delimited
// fields, so that values may also stand on one line separated by commas.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// One record: '"', the value unchanged (nothing is escaped), '"', CR LF.
std::string settingsRecord(std::string_view value);

// Reads the values of a settings file one after the other.
class SettingsReader {
public:
    explicit SettingsReader(std::string bytes) : bytes_(std::move(bytes)) {}

    // The next value, or nothing when the file holds no further value.
    // A quoted value is the text between its quotes, commas and blanks
    // included; text after the closing quote up to the delimiter is
    // skipped. An unquoted value ends at a comma or the end of the line,
    // without leading or trailing blanks.
    std::optional<std::string> next();

private:
    void skipBlanks();
    // Steps over the delimiter that ends a value: a comma, CR LF, CR or LF.
    void skipToNextField();

    std::string bytes_;
    size_t position_ = 0;
};
