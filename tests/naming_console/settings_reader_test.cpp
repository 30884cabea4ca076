// The records of the settings file: the form written, and the values read
// back one after the other until there is none.
#include "settings_records.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> allValues(const std::string& bytes) {
    SettingsReader reader(bytes);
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
        {"Gr\xfc\xdf" "e", "\"Gr\xfc\xdf" "e\"\r\n"},  // 8-bit code page octets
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
