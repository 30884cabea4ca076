// The records of the settings file: each value written between double
// quotes on a line of its own, ended by CR LF; read back as delimited
// fields, so that values may also stand on one line separated by commas.
// The file is UTF-8; one that is not is read as ISO-8859-1.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

namespace quorvel::naming::console {

// One record: '"', the value unchanged (nothing is escaped), '"', CR LF.
std::string settingsRecord(std::string_view value);

// Reads the values of a settings file one after the other.
class SettingsReader {
public:
    // bytes is the file, or when complete is false the part of it read
    // before a read error.
    explicit SettingsReader(std::string bytes, bool complete = true)
        : bytes_(std::move(bytes)), complete_(complete) {}

    // The next value, or nothing when the file holds no further value.
    // A quoted value is the text between its quotes, commas and blanks
    // included; text after the closing quote up to the delimiter is
    // skipped. An unquoted value ends at a comma or the end of the line,
    // without leading or trailing blanks. In a file cut by a read error, a
    // value whose delimiter was not read is no value.
    std::optional<std::string> next();

private:
    void skipBlanks();
    // Steps over the delimiter that ends a value: a comma, CR LF, CR or LF.
    void skipToNextField();

    std::string bytes_;
    bool complete_;
    size_t position_ = 0;
};

// The first count values of the settings file open in file, as texts. A
// read error ends the values: those read whole before it are kept.
QStringList readSettingsValues(QIODevice& file, int count);

// The texts of values read from one file: UTF-8, or ISO-8859-1 for all of
// them when any is not valid UTF-8, so that a file written in a Latin-1
// editor reads back as it shows there.
QStringList decodeSettingsValues(const std::vector<std::string>& values);

}  // namespace quorvel::naming::console
