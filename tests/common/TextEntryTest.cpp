#include <gtest/gtest.h>

#include "TextEntry.h"

TEST(TextEntry, CutAtReturn) {
    const struct {
        const char* in;
        int position;
        const char* out;
    } cases[] = {{"127", 0, "127"}, {"127\r", 4, "127"}, {"12\r7\r", 3, "12"}, {"\r", 1, ""},
                 {"", 0, ""},       {"12\n", 0, "12\n"}, {"5\r\n", 2, "5"}};
    for (const auto& c : cases) {
        std::string text = c.in;
        EXPECT_EQ(chroma::cutAtReturn(text), c.position) << c.in;
        EXPECT_EQ(text, c.out);
    }
}

// A message quotes an entry on one line and short, never cutting a character
// in two: "é" is two bytes, "€" three.
TEST(TextEntry, ShownInMessage) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"Office LED", "Office LED"},
        {"a\r\nb\tc\x7f", "a??b?c?"},
        {std::string(40, 'x'), std::string(40, 'x')},
        {std::string(41, 'x'), std::string(40, 'x') + "..."},
        {std::string(39, 'x') + "\xc3\xa9" + "y", std::string(39, 'x') + "..."},
        {std::string(38, 'x') + "\xc3\xa9" + "y", std::string(38, 'x') + "\xc3\xa9..."},
        {std::string(38, 'x') + "\xe2\x82\xac" + "y", std::string(38, 'x') + "..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chroma::shownInMessage(c.in), c.out) << c.in;
}
