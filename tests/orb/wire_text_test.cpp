// Text from a peer as errors and the log show it: control characters,
// line breaks and octets that are not UTF-8 escaped, long texts cut.
#include "orb/base/orb_error.hpp"
#include "orb/base/orb_wire_text.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace quorvel::orb;

TEST(WireText, ControlCharactersAndBadOctetsAreEscaped) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"plain IDL:x/Y:1.0", "plain IDL:x/Y:1.0"},
        {"a\r\nb\x1b[31m", "a\\x0D\\x0Ab\\x1B[31m"},
        {std::string("nul\0tab\t", 8), "nul\\x00tab\\x09"},
        {"del\x7f", "del\\x7F"},
        {"\xc2\x85next line, \xce\xa9 kept", "\\x85next line, \xce\xa9 kept"},  // U+0085, U+03A9
        {"sep\xe2\x80\xa8par\xe2\x80\xa9", "sep\\u2028par\\u2029"},
        {"bad \xff\xc3 end", "bad \\xFF\\xC3 end"},
        {"overlong \xc0\xaf, surrogate \xed\xa0\x80",
         "overlong \\xC0\\xAF, surrogate \\xED\\xA0\\x80"},
        {"cut \xe2\x82", "cut \\xE2\\x82"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(escapedControlText(c.text), c.shown);
        EXPECT_EQ(escapedControlText(c.shown), c.shown) << "escaping twice changes nothing";
        EXPECT_EQ(shownWireText(c.text), c.shown);
    }
}

TEST(WireText, LongTextIsCutWithItsFullLength) {
    const std::string exact(kShownWireTextLimit, 'a');
    EXPECT_EQ(shownWireText(exact), exact);
    std::string omegas;
    for (int i = 0; i < 300; ++i) omegas += "\xce\xa9";
    EXPECT_EQ(shownWireText(omegas),
              omegas.substr(0, 2 * kShownWireTextLimit) + "... (cut, 600 octets in all)")
        << "the cut counts characters, not octets";
    const std::string shown = shownWireText(std::string(3000, '\n'));
    EXPECT_EQ(shown.find('\n'), std::string::npos);
    EXPECT_TRUE(shown.ends_with("... (cut, 3000 octets in all)")) << shown;
}

// Whatever a description quotes, an error carries no raw line break.
TEST(WireText, ErrorDescriptionsNeverHoldControlCharacters) {
    OrbError error(1, "src", "forged\nline");
    EXPECT_EQ(error.description(), "forged\\x0Aline");
    error.addInfos("label", "post\rscript");
    EXPECT_EQ(error.description(), "forged\\x0Aline, post\\x0Dscript");
}
