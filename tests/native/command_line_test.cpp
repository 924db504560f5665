#include "common/command_line.hpp"

#include <gtest/gtest.h>

#include "common/platform.hpp"

namespace movra {
namespace {

TEST(QuoteWindowsArgument, FollowsTheRuntimeParsingRules) {
    const struct {
        const char* argument;
        const char* quoted;
    } cases[] = {
        {"plain", "plain"},
        {"", "\"\""},
        {"two words", "\"two words\""},
        {"tab\there", "\"tab\there\""},
        {"C:\\path\\", "C:\\path\\"},
        {"C:\\my path\\", "\"C:\\my path\\\\\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\\"b", "\"a\\\\\\\"b\""},
        {"O'Brien's folder", "\"O'Brien's folder\""},
        {"\xE0\xA6\xB0\xE0\xA6\xB9\xE0\xA6\xBF\xE0\xA6\xAE", "\xE0\xA6\xB0\xE0\xA6\xB9\xE0\xA6\xBF\xE0\xA6\xAE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(quoteWindowsArgument(c.argument), c.quoted);
    }
}

TEST(WindowsCommandLine, QuotesTheProgramOnlyForBlanks) {
    EXPECT_EQ(windowsCommandLine("rundll32", {"url.dll,FileProtocolHandler", "http://127.0.0.1:19744/"}),
              "rundll32 url.dll,FileProtocolHandler http://127.0.0.1:19744/");
    EXPECT_EQ(windowsCommandLine("C:\\Program Files\\x.exe", {"--a=b c"}),
              "\"C:\\Program Files\\x.exe\" \"--a=b c\"");
}

TEST(JoinPieces, DropsEmptyPiecesAndDoubledSeparators) {
    EXPECT_EQ(joinPieces('\\', {"C:\\Users\\", "", "Vantrel", "ContractorManager"}),
              "C:\\Users\\Vantrel\\ContractorManager");
    EXPECT_EQ(joinPieces('\\', {"", "Microsoft", "Edge"}), "Microsoft\\Edge");
    EXPECT_EQ(joinPieces('/', {"/home//rahim/", "/.local"}), "/home/rahim/.local");
    EXPECT_EQ(joinPieces('\\', {"\\\\server\\share", "x"}), "\\\\server\\share\\x");
}

}  // namespace
}  // namespace movra
