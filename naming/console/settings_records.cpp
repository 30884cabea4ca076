#include "settings_records.hpp"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool endsValue(char c) { return c == ',' || c == '\r' || c == '\n'; }

}  // namespace

std::string settingsRecord(std::string_view value) {
    std::string record;
    record.reserve(value.size() + 4);
    record += '"';
    record += value;
    record += "\"\r\n";
    return record;
}

std::optional<std::string> SettingsReader::next() {
    skipBlanks();
    if (position_ >= bytes_.size()) {
        return std::nullopt;
    }
    std::string value;
    if (bytes_[position_] == '"') {
        const size_t start = position_ + 1;
        const size_t close = bytes_.find('"', start);
        const size_t end = close == std::string::npos ? bytes_.size() : close;
        value = bytes_.substr(start, end - start);
        position_ = close == std::string::npos ? end : close + 1;
        while (position_ < bytes_.size() && !endsValue(bytes_[position_])) {
            ++position_;
        }
    } else {
        const size_t start = position_;
        while (position_ < bytes_.size() && !endsValue(bytes_[position_])) {
            ++position_;
        }
        size_t end = position_;
        while (end > start && isBlank(bytes_[end - 1])) {
            --end;
        }
        value = bytes_.substr(start, end - start);
    }
    skipToNextField();
    return value;
}

void SettingsReader::skipBlanks() {
    while (position_ < bytes_.size() && isBlank(bytes_[position_])) {
        ++position_;
    }
}

void SettingsReader::skipToNextField() {
    if (position_ >= bytes_.size()) {
        return;
    }
    const char delimiter = bytes_[position_++];
    if (delimiter == '\r' && position_ < bytes_.size() && bytes_[position_] == '\n') {
        ++position_;
    }
}
