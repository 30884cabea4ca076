// The records of the settings file: the form written, and the values read
// back one after the other until there is none.
#include "naming/console/settings_records.hpp"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace quorvel::naming::console;

namespace {

std::vector<std::string> allValues(const std::string& bytes, bool complete = true) {
    SettingsReader reader(bytes, complete);
    std::vector<std::string> values;
    // Bounded: no input here holds more than a few values.
    for (int i = 0; i < 10; ++i) {
        std::optional<std::string> value = reader.next();
        if (!value) {
            // Once there is no further value there stays none.
            EXPECT_EQ(reader.next(), std::nullopt);
            return values;
        }
        values.push_back(std::move(*value));
    }
    ADD_FAILURE() << "the reader gives value after value";
    return values;
}

// A file whose reading fails with an I/O error once its first bytes are
// read, as a disk or a network share can.
class FailingFile final : public QIODevice {
public:
    explicit FailingFile(QByteArray readable) : readable_(std::move(readable)) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char* data, qint64 most) override {
        if (served_ == readable_.size()) {
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        const qint64 count = std::min(most, readable_.size() - served_);
        std::memcpy(data, readable_.constData() + served_, static_cast<size_t>(count));
        served_ += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray readable_;
    qint64 served_ = 0;
};

}  // namespace

TEST(SettingsReader, ValuesInOrder) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {"CR LF", "\"a b\"\r\n\" c, \"\r\n", {"a b", " c, "}},
        {"LF", "\"a\"\n\"b\"\n", {"a", "b"}},
        {"CR", "\"a\"\r\"b\"\r", {"a", "b"}},
        {"no line end at the end", "\"a\"\r\n\"b\"", {"a", "b"}},
        {"commas on one line", "\"a\", \"b\",\"\"", {"a", "b", ""}},
        {"unquoted, blanks trimmed", "  a b \t, c\t\r\nd", {"a b", "c", "d"}},
        {"text after the closing quote", "\"a\"x y,\"b\"z\r\n\"c\"", {"a", "b", "c"}},
        {"unterminated quote", "\"a\r\nb", {"a\r\nb"}},
        {"a quote inside a value", "\"a\"b\"\r\n", {"a"}},
        {"nothing", "", {}},
        {"only blanks", "  \t", {}},
        {"a blank line reads as an empty value", "\"a\"\r\n\r\n\"b\"\r\n", {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(allValues(c.bytes), c.values);
    }
}

TEST(SettingsReader, RecordsReadBackUnchanged) {
    struct Case {
        std::string value;
        std::string record;
    };
    const Case cases[] = {
        {"localhost", "\"localhost\"\r\n"},
        {"", "\"\"\r\n"},
        {" a, b ", "\" a, b \"\r\n"},
        {"Gr\xfc\xdf"
         "e",
         "\"Gr\xfc\xdf"
         "e\"\r\n"},  // 8-bit code page octets
    };
    std::string file;
    std::vector<std::string> values;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(settingsRecord(c.value), c.record);
        file += settingsRecord(c.value);
        values.push_back(c.value);
    }
    EXPECT_EQ(allValues(file), values);
    // Nothing is escaped, so a double quote is written as it stands.
    EXPECT_EQ(settingsRecord("a\"b"), "\"a\"b\"\r\n");
}

// A read error ends the values: those whose delimiter came before it are
// kept, one it cut is no value.
TEST(SettingsReader, CutByAReadError) {
    struct Case {
        const char* what;
        std::string readable;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {"after the first record", "\"first\"\r\n", {"first"}},
        {"after the first record's CR", "\"first\"\r", {"first"}},
        {"inside the second value", "\"first\"\r\n\"19", {"first"}},
        {"after the second value's closing quote", "\"first\"\r\n\"1900\"", {"first"}},
        {"inside an unquoted value", "a,b", {"a"}},
        {"after two records", "\"a\"\r\n\"b\"\r\n", {"a", "b"}},
        {"inside the first value", "\"fir", {}},
        {"before anything", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(allValues(c.readable, false), c.values);

        FailingFile file(QByteArray::fromStdString(c.readable));
        QStringList expected;
        for (const std::string& value : c.values) expected << QString::fromStdString(value);
        EXPECT_EQ(readSettingsValues(file, 3), expected);
    }
}

TEST(SettingsReader, ReadsNoMoreThanAskedFromAWholeFile) {
    QByteArray bytes("\"h\"\r\n\"1\"\r\n\"1.0\"\r\n\"more\"\r\n");
    QBuffer file(&bytes);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(readSettingsValues(file, 3),
              (QStringList{QStringLiteral("h"), QStringLiteral("1"), QStringLiteral("1.0")}));
}

// UTF-8 as written; a file that is not valid UTF-8 throughout is read as
// ISO-8859-1, never with replacement characters.
TEST(SettingsReader, DecodedAsUtf8OrElseLatin1) {
    struct Case {
        const char* what;
        std::vector<std::string> values;
        QStringList texts;
    };
    const Case cases[] = {
        {"ASCII", {"localhost", "1900"}, {QStringLiteral("localhost"), QStringLiteral("1900")}},
        {"UTF-8",
         {"Gr\xc3\xbc\xc3\x9f"
          "e",
          "\xe2\x82\xac"},
         {QStringLiteral(u"Gr\u00fc\u00dfe"), QStringLiteral(u"\u20ac")}},
        {"a lone F4", {"\xf4"}, {QStringLiteral(u"\u00f4")}},
        {"Latin-1 in one value: all are Latin-1",
         {"\xc3\xbc", "h\xf4st"},
         {QStringLiteral(u"\u00c3\u00bc"), QStringLiteral(u"h\u00f4st")}},
        {"an encoded surrogate", {"\xed\xa0\x80"}, {QStringLiteral(u"\u00ed\u00a0\u0080")}},
        {"an overlong NUL", {"\xc0\x80"}, {QStringLiteral(u"\u00c0\u0080")}},
        {"a cut sequence", {"a\xe2\x82"}, {QStringLiteral(u"a\u00e2\u0082")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList texts = decodeSettingsValues(c.values);
        EXPECT_EQ(texts, c.texts);
        for (const QString& text : texts) EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
    }
}
