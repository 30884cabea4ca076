// The JUnit report: text from a peer made fit for XML (markup, control
// characters, ISO-8859-1 octets, broken UTF-8, the two non-characters),
// and whole reports valid against tests/cli/junit.xsd by xmllint, their
// texts read back as the text report shows them.
#include "naming/check/junit_report.hpp"
#include "naming/check/xml_text.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <fstream>

using namespace quorvel::naming::check;
using namespace quorvel::test;

namespace {

TEST(XmlText, EachOctetAsXmlHoldsIt) {
    struct Row {
        const char* what;
        std::string text;
        std::string xml;
    };
    const Row rows[] = {
        {"markup", "a<b>&\"'", "a&lt;b&gt;&amp;&quot;&apos;"},
        {"UTF-8 kept", "Grüß 😀", "Grüß 😀"},
        {"ISO-8859-1 octets", "Gr\xFC\xDF", "Gr\\xFC\\xDF"},
        {"C1 control", "\xC2\x85", "\\x85"},
        {"controls XML cannot hold", std::string("a\x01\x1F", 3) + std::string(1, '\0'),
         "a\\x01\\x1F\\x00"},
        {"line ends and tabs", "\t\n\r", "\\x09\\x0A\\x0D"},
        {"truncated sequence", "x\xC3", "x\\xC3"},
        {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"U+FFFE and U+FFFF", "\xEF\xBF\xBE.\xEF\xBF\xBF", "\\uFFFE.\\uFFFF"},
        {"overlong", "\xC0\xAF", "\\xC0\\xAF"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(xmlText(row.text), row.xml) << row.what;
    }
}

// Runs command, its output in out; its exit code.
int run(const std::string& command, std::string& out) {
    out.clear();
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(JunitReport, ValidAndReadBackAsShown) {
    const std::string hostile = std::string("<b>&\"'\x01 Gr\xFC\xDF ünï ]]> \xC3\xEF\xBF\xBF");
    // As an XML reader gives it back: the control character and the
    // octets that are no UTF-8 as \xNN, U+FFFF as \uFFFF.
    const std::string readBack = "<b>&\"'\\x01 Gr\\xFC\\xDF ünï ]]> \\xC3\\uFFFF";
    CheckReport report;
    report.results = {
        {"bind.resolve", "bind, then resolve", Verdict::Pass, "", 1.25},
        {"race.bind-same-name", "one name at once", Verdict::Fail, "sent round 3; " + hostile,
         12.5},
        {"persist.restart", "restart", Verdict::Skip, "no --restart-cmd " + hostile, 0},
        {"rebind.other-type", "other type", Verdict::Info, hostile, 2},
        {"race.bind-unbind", "bind and unbind", Verdict::Pass, "no race lost in 3 rounds", 40},
    };
    const std::string xml = junitReport(report, {{"server", "127.0.0.1:2809"}, {"name", hostile}});
    TempFolder folder;
    const std::string file = folder.file("report.xml");
    std::ofstream(file, std::ios::binary) << xml;
    std::string out;
    ASSERT_EQ(run("xmllint --noout --schema '" QUORVEL_JUNIT_XSD "' '" + file + "' 2>&1", out), 0)
        << out << xml;

    struct Query {
        std::string xpath;
        std::string value;
    };
    const Query queries[] = {
        {"string(/testsuites/testsuite/@name)", "quorvel-check"},
        {"string(//testsuite/@tests)", "5"},
        {"string(//testsuite/@failures)", "1"},
        {"string(//testsuite/@skipped)", "1"},
        {"string(//testsuite/@time)", "0.056"},
        {"string(//property[@name='server']/@value)", "127.0.0.1:2809"},
        {"string(//property[@name='name']/@value)", readBack},
        {"string(//testcase[@name='bind.resolve']/@time)", "0.001"},
        {"string(//testcase[@name='race.bind-same-name']/@classname)", "quorvel-check.race"},
        {"string(//testcase[@name='race.bind-same-name']/failure)", "sent round 3; " + readBack},
        {"string(//testcase[@name='race.bind-same-name']/failure/@message)", "one name at once"},
        {"string(//testcase[@name='persist.restart']/skipped/@message)",
         "no --restart-cmd " + readBack},
        {"string(//testcase[@name='rebind.other-type']/system-out)", "INFO: " + readBack},
        {"count(//testcase[@name='rebind.other-type']/failure)", "0"},
        {"string(//testcase[@name='race.bind-unbind']/system-out)", "no race lost in 3 rounds"},
        {"count(//testcase)", "5"},
    };
    for (const Query& query : queries) {
        ASSERT_EQ(run("xmllint --xpath \"" + query.xpath + "\" '" + file + "' 2>&1", out), 0)
            << query.xpath << ": " << out;
        if (!out.empty() && out.back() == '\n') out.pop_back();  // xmllint's line end
        EXPECT_EQ(out, query.value) << query.xpath;
    }
}

}  // namespace
