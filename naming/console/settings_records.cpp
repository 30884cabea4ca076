#include "naming/console/settings_records.hpp"

#include <QByteArrayView>
#include <QIODevice>

#include <vector>

namespace quorvel::naming::console {

namespace {

// No settings file is this long; a file that never ends is read no further.
constexpr size_t kMostSettingsBytes = size_t{16} << 20;
constexpr qint64 kReadChunk = qint64{64} << 10;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool endsValue(char c) { return c == ',' || c == '\r' || c == '\n'; }

// The bytes of file up to its end or its first read error, and whether
// the end was reached.
std::pair<std::string, bool> readUpToError(QIODevice& file) {
    std::string bytes;
    std::vector<char> chunk(kReadChunk);
    while (bytes.size() < kMostSettingsBytes) {
        const qint64 got = file.read(chunk.data(), kReadChunk);
        if (got < 0) {
            return {std::move(bytes), false};
        }
        if (got == 0) {
            return {std::move(bytes), true};
        }
        bytes.append(chunk.data(), static_cast<size_t>(got));
    }
    return {std::move(bytes), false};
}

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
        if (!complete_ && position_ >= bytes_.size()) {
            return std::nullopt;  // the read error came before its end
        }
    } else {
        const size_t start = position_;
        while (position_ < bytes_.size() && !endsValue(bytes_[position_])) {
            ++position_;
        }
        if (!complete_ && position_ >= bytes_.size()) {
            return std::nullopt;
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

QStringList readSettingsValues(QIODevice& file, int count) {
    auto [bytes, complete] = readUpToError(file);
    SettingsReader reader(std::move(bytes), complete);
    std::vector<std::string> values;
    for (int i = 0; i < count; ++i) {
        std::optional<std::string> value = reader.next();
        if (!value) {
            break;
        }
        values.push_back(std::move(*value));
    }
    return decodeSettingsValues(values);
}

QStringList decodeSettingsValues(const std::vector<std::string>& values) {
    bool utf8 = true;
    for (const std::string& value : values) {
        utf8 = utf8 && QByteArrayView(value.data(), qsizetype(value.size())).isValidUtf8();
    }
    QStringList texts;
    for (const std::string& value : values) {
        texts << (utf8 ? QString::fromUtf8(value.data(), qsizetype(value.size()))
                       : QString::fromLatin1(value.data(), qsizetype(value.size())));
    }
    return texts;
}

}  // namespace quorvel::naming::console
