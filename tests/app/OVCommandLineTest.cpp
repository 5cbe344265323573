#include "app/OVCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An argument vector as main() receives it, with the program's name first.
struct Arguments {
    explicit Arguments(std::vector<std::string> given) : strings(std::move(given))
    {
        strings.insert(strings.begin(), "orvane");
        for (std::string& each : strings)
            pointers.push_back(each.data());
    }
    OVCommandLine parse() { return OVCommandLine::parse(int(pointers.size()), pointers.data()); }
    std::vector<std::string> strings;
    std::vector<char*> pointers;
};

std::vector<std::string> qtArguments(OVCommandLine& line)
{
    std::vector<std::string> given;
    for (const char* each : line.qtArguments())
        given.emplace_back(each);
    return given;
}

TEST(OVCommandLine, QtOptionsGoToQtWithTheirValuesAndFilesStayOurs)
{
    Arguments arguments({"-platform", "offscreen:fontengine=freetype", "a.rtf", "--style=Fusion", "-display",
                         ":3", "-stylesheet", "b.qss", "--reverse", "c.txt", "-qwindowgeometry",
                         "10x10+0+0"});
    OVCommandLine line = arguments.parse();
    EXPECT_EQ(line.request(), OVCommandLine::Request::Run);
    EXPECT_EQ(line.files(), (QStringList{QStringLiteral("a.rtf"), QStringLiteral("c.txt")}));
    EXPECT_EQ(line.platformOption(), QStringLiteral("offscreen:fontengine=freetype"));
    EXPECT_EQ(line.displayOption(), QStringLiteral(":3"));
    EXPECT_EQ(qtArguments(line),
              (std::vector<std::string>{"orvane", "-platform", "offscreen:fontengine=freetype",
                                        "--style=Fusion", "-display", ":3", "-stylesheet", "b.qss",
                                        "--reverse", "-qwindowgeometry", "10x10+0+0"}));
}

TEST(OVCommandLine, RejectsOptionsThatAreNotQuiteOursOrQts)
{
    for (const std::vector<std::string>& given :
         std::vector<std::vector<std::string>>{{"-platform"},
                                               {"a.txt", "--display"},
                                               {"---help"},
                                               {"--help=yes"},
                                               {"-version"},
                                               {"-platformx", "xcb"},
                                               {"--new-document=1"},
                                               {std::string(100000, '-')},
                                               {"-\xff\xfe"}}) {
        OVCommandLine line = Arguments(given).parse();
        EXPECT_EQ(line.request(), OVCommandLine::Request::Error) << given.front();
        EXPECT_FALSE(line.error().isEmpty());
        EXPECT_FALSE(line.error().contains(u'\n'));
    }
    // The first request decides: help before a wrong option is still help.
    EXPECT_EQ(Arguments({"a.txt", "-h", "--frobnicate"}).parse().request(), OVCommandLine::Request::Help);
    EXPECT_EQ(Arguments({}).parse().request(), OVCommandLine::Request::Run);
    EXPECT_EQ(Arguments({""}).parse().files(), QStringList{QString()});
}

} // namespace
